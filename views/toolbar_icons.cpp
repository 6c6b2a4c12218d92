/*
 * Draws each icon as vector strokes on a 24 by 24 grid and packs the results into a QIcon. icon()
 * renders the same shape for the normal and the disabled state, each at single and double density,
 * while draw() holds the shapes. The colour is read from the palette during the call and is then
 * fixed in the pixmaps, so a palette change needs a new icon.
 */
#include "views/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tarvik {

namespace ToolbarIcons {

namespace {

void draw(QPainter &p, Kind kind, const QColor &c)
{
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Up:
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawLine(QPointF(6, 11), QPointF(12, 5));
        p.drawLine(QPointF(18, 11), QPointF(12, 5));
        break;
    case OpenFolder: {
        QPainterPath path;
        path.moveTo(3, 19);
        path.lineTo(3, 6);
        path.lineTo(9, 6);
        path.lineTo(11, 8);
        path.lineTo(19, 8);
        path.lineTo(19, 11);
        p.drawPath(path);
        QPainterPath front;
        front.moveTo(3, 19);
        front.lineTo(7, 11);
        front.lineTo(22, 11);
        front.lineTo(18, 19);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case Calendar:
    case CalendarFilled:
        if (kind == CalendarFilled)
            p.setBrush(c);
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        // White on the filled body, where a line in the icon's own colour would vanish.
        p.setPen(QPen(kind == CalendarFilled ? QColor(Qt::white) : c, 1.6));
        p.drawLine(QPointF(4, 10.5), QPointF(20, 10.5));
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 4), QPointF(8, 7));
        p.drawLine(QPointF(16, 4), QPointF(16, 7));
        break;
    case Pin:
    case PinFilled: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(6, 14, 5, 11, 5, 9);
        // A negative sweep runs clockwise: from (5, 9), where the curve before it ends, over the
        // top to (19, 9), where the next one begins.
        pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        pin.cubicTo(19, 11, 18, 14, 12, 21);
        if (kind == PinFilled)
            p.setBrush(c);
        p.drawPath(pin);
        p.setBrush(kind == PinFilled ? QColor(Qt::white) : Qt::NoBrush);
        p.setPen(QPen(kind == PinFilled ? QColor(Qt::white) : c, 1.4));
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        break;
    }
    case Sparkles: {
        auto star = [&p](QPointF o, double r) {
            QPainterPath s;
            s.moveTo(o.x(), o.y() - r);
            // The centre is the control point of all four curves, which pulls the sides inwards
            // between the tips.
            s.quadTo(o, QPointF(o.x() + r, o.y()));
            s.quadTo(o, QPointF(o.x(), o.y() + r));
            s.quadTo(o, QPointF(o.x() - r, o.y()));
            s.quadTo(o, QPointF(o.x(), o.y() - r));
            p.drawPath(s);
        };
        star(QPointF(10, 13), 7);
        star(QPointF(18, 6), 3.5);
        break;
    }
    case Refresh: {
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
        // from 60 to 350 and leaves a gap of 70 degrees at the upper right for the arrow head.
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(18.5, 3.5);
        head.lineTo(18.5, 8.5);
        head.lineTo(13.5, 8.5);
        p.drawPath(head);
        break;
    }
    }
}

} // namespace

QIcon icon(Kind kind, const QPalette &palette)
{
    QIcon result;
    for (const auto &[mode, group] : {std::pair{QIcon::Normal, QPalette::Active},
                                      std::pair{QIcon::Disabled, QPalette::Disabled}}) {
        for (int scale : {1, 2}) {
            QPixmap pixmap(24 * scale, 24 * scale);
            // With the ratio set, the 48-pixel pixmap still measures 24 units, so draw() needs no
            // scaling of its own.
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, kind, palette.color(group, QPalette::ButtonText));
            p.end();
            result.addPixmap(pixmap, mode);
        }
    }
    return result;
}

} // namespace ToolbarIcons

} // namespace tarvik
