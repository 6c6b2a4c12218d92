/*
 * Draws three icons as vector shapes into fresh transparent pixmaps. Each public function takes
 * its pixmap from canvas(), scales the painter so that coordinates run from 0 to 24 whatever the
 * edge, and returns the result.
 */
#include "views/place_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvik {

namespace {

// A painter over a transparent square drawn in a 24-unit space.
QPixmap canvas(int edge, qreal devicePixelRatio)
{
    // Edge 24 at ratio 2 allocates 48x48 pixels; the ratio set on the pixmap makes the painter
    // still see 24 logical units.
    QPixmap pixmap(QSize(edge, edge) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QPixmap PlaceIcons::pin(const QColor &colour, int edge, qreal devicePixelRatio, bool crossedOut)
{
    QPixmap pixmap = canvas(edge, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(edge / 24.0, edge / 24.0);
    QPainterPath pin;
    pin.moveTo(12, 22);
    pin.cubicTo(6, 15, 4.5, 12, 4.5, 9.5);
    // Sweeps clockwise over the top from (4.5, 9.5) to (19.5, 9.5), joining the two side curves.
    pin.arcTo(QRectF(4.5, 2, 15, 15), 180, -180);
    pin.cubicTo(19.5, 12, 18, 15, 12, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 9.5), 2.8, 2.8);
    if (crossedOut) {
        // The wider white stroke goes first and leaves a rim of 0.85 units on each side of the
        // coloured one.
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    }
    return pixmap;
}

QPixmap PlaceIcons::crosshair(const QColor &colour, int edge, qreal devicePixelRatio)
{
    QPixmap pixmap = canvas(edge, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(edge / 24.0, edge / 24.0);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
    p.drawLine(QPointF(12, 2), QPointF(12, 7));
    p.drawLine(QPointF(12, 17), QPointF(12, 22));
    p.drawLine(QPointF(2, 12), QPointF(7, 12));
    p.drawLine(QPointF(17, 12), QPointF(22, 12));
    // Set after the ring, which stays hollow; only the centre dot is filled.
    p.setBrush(colour);
    p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
    return pixmap;
}

QPixmap PlaceIcons::magnifier(const QColor &colour, int edge, qreal devicePixelRatio)
{
    QPixmap pixmap = canvas(edge, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(edge / 24.0, edge / 24.0);
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
    return pixmap;
}

} // namespace tarvik
