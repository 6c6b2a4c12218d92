/*
 * Turns a left-button drag into horizontal steps: a press stores the pointer's x, and each move
 * that changes it emits the distance since the last one, for the listener to add up.
 */
#include "views/split_divider.h"

#include "views/home_layout.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarvik {

SplitDivider::SplitDivider(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setFixedWidth(HomeLayout::dividerWidth);
    setAccessibleName(tr("Divider"));
}

void SplitDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
}

void SplitDivider::mousePressEvent(QMouseEvent *event)
{
    // Screen coordinates, as the bar itself can move under the pointer during a drag.
    m_lastX = event->globalPosition().x();
}

void SplitDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->globalPosition().x();
    const double dx = x - m_lastX;
    m_lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
}

} // namespace tarvik
