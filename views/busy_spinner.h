#pragma once

#include <QWidget>

class QTimer;

namespace tarvik {

// A small turning arc that says "working"; it turns only while shown.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int size, int stroke, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_stroke;
    int m_angle = 0;
};

} // namespace tarvik
