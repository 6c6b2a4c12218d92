#include "views/busy_spinner.h"

#include <QPainter>
#include <QTimer>

namespace tarvik {

BusySpinner::BusySpinner(int size, int stroke, QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_stroke(stroke)
{
    setFixedSize(size, size);
    setAccessibleName(tr("Working"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), m_stroke, Qt::SolidLine,
                        Qt::RoundCap));
    const qreal inset = m_stroke / 2.0 + 0.5;
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16,
                    270 * 16);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace tarvik
