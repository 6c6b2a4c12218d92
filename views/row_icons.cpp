/*
 * Paints a folder, picture or document symbol, or a warning triangle, straight into a given
 * rectangle. Shapes are placed mostly by fractions of that rectangle, so they follow its size,
 * while pen widths and corner radii stay fixed. Both functions save and restore the painter, so
 * the caller's pen, brush and hints survive.
 */
#include "views/row_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvik {

namespace RowIcons {

void paint(QPainter *painter, const QRect &r, Kind kind)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the page outline, which reaches 0.75 beyond its path.
    const QRectF f = QRectF(r).adjusted(1, 1, -1, -1);
    if (kind == Folder) {
        const QColor blueGrey(0x78, 0x90, 0x9C);
        painter->setPen(Qt::NoPen);
        painter->setBrush(blueGrey);
        QPainterPath tab;
        // The tab covers 12% to 32% of the height and the body starts at 22%, so they overlap and
        // read as one shape.
        tab.addRoundedRect(QRectF(f.left(), f.top() + f.height() * 0.12, f.width() * 0.45,
                                  f.height() * 0.2), 1.5, 1.5);
        painter->drawPath(tab);
        painter->drawRoundedRect(QRectF(f.left(), f.top() + f.height() * 0.22, f.width(),
                                        f.height() * 0.66), 2, 2);
    } else {
        const QColor grey(0x9E, 0x9E, 0x9E);
        painter->setPen(QPen(grey, 1.5));
        painter->setBrush(Qt::NoBrush);
        const QRectF page(f.left() + f.width() * 0.15, f.top(), f.width() * 0.7, f.height());
        painter->drawRoundedRect(page, 1.5, 1.5);
        if (kind == Image) {
            QPainterPath hill;
            hill.moveTo(page.left() + 2, page.bottom() - 3);
            hill.lineTo(page.left() + page.width() * 0.4, page.center().y());
            hill.lineTo(page.right() - 2, page.bottom() - 3);
            // The path is left open, so the hill has two slopes and no base line.
            painter->drawPath(hill);
            painter->drawEllipse(QPointF(page.right() - page.width() * 0.3,
                                         page.top() + page.height() * 0.28),
                                 page.width() * 0.1, page.width() * 0.1);
        } else {
            for (double y : {0.3, 0.5, 0.7})
                painter->drawLine(QPointF(page.left() + 3, page.top() + page.height() * y),
                                  QPointF(page.right() - 3, page.top() + page.height() * y));
        }
    }
    painter->restore();
}

void paintWarning(QPainter *painter, const QRect &r, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.lineTo(r.left(), r.bottom());
    triangle.closeSubpath();
    painter->fillPath(triangle, colour);
    painter->setPen(QPen(Qt::white, 1.5));
    // For a height of 20 the stroke runs from 7 to 14 below the top and the dot sits at 17.
    painter->drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.35),
                      QPointF(r.center().x(), r.top() + r.height() * 0.7));
    painter->drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.85));
    painter->restore();
}

} // namespace RowIcons

} // namespace tarvik
