#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace tarvik {

// The upper part of the detail panel: a picture scaled to fit on a near-black
// background, or a large icon with a line of text under it.
class FilePreviewView : public QWidget
{
    Q_OBJECT
public:
    enum class Icon { Folder, Image, File };

    explicit FilePreviewView(QWidget *parent = nullptr);

    void showImage(const QImage &image);
    void showIcon(Icon icon, const QString &text);

    bool showsImage() const { return !m_image.isNull(); }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    Icon m_icon = Icon::File;
    QString m_text;
};

} // namespace tarvik
