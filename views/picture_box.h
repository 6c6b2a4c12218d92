#pragma once

#include <QImage>
#include <QWidget>

namespace tarvik {

// One picture in a box with rounded corners: filling the box (a thumbnail) or
// fitting inside it on a near-black ground (a photo to look at). Without a
// picture (still loading, or the file cannot be shown) it shows a grey image icon.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };

    PictureBox(Fit fit, int radius, int iconSize, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fit m_fit;
    int m_radius;
    int m_iconSize;
    QImage m_image;
};

} // namespace tarvik
