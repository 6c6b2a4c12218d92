#pragma once

#include <QWidget>

namespace tarvik {

// The 6-wide bar between the file list and the detail panel; reports drags.
class SplitDivider : public QWidget
{
    Q_OBJECT
public:
    explicit SplitDivider(QWidget *parent = nullptr);

Q_SIGNALS:
    void dragged(double dx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double m_lastX = 0;
};

} // namespace tarvik
