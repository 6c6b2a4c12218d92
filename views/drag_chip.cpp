/*
 * Paints the drag chip into a transparent pixmap that is sized from the text. The layers go on
 * from back to front: shadow, white body, tint with border, icon, text. Coordinates are in logical
 * pixels, and the device pixel ratio only enlarges the pixmap behind them.
 */
#include "views/drag_chip.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tarvik {

namespace DragChip {

namespace {

// Scales the shapes to r, but the 1.6 pen and the corner radii stay fixed.
void paintIcon(QPainter &p, const QRectF &r, Icon icon, const QColor &colour)
{
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::Document:
        p.drawRoundedRect(r.adjusted(r.width() * 0.2, 0, -r.width() * 0.2, 0), 1.5, 1.5);
        p.drawLine(QPointF(r.left() + r.width() * 0.35, r.center().y()),
                   QPointF(r.right() - r.width() * 0.35, r.center().y()));
        break;
    case Icon::Calendar:
        p.drawRoundedRect(r.adjusted(0, r.height() * 0.12, 0, 0), 1.5, 1.5);
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.4),
                   QPointF(r.right(), r.top() + r.height() * 0.4));
        break;
    case Icon::Pin: {
        QPainterPath pin;
        pin.moveTo(r.center().x(), r.bottom());
        // Qt counts angles anticlockwise from three o'clock, so this arc starts at the lower left
        // and sweeps 240 degrees clockwise over the top to the lower right. arcTo joins the tip to
        // its start, and closing the path draws the other side.
        pin.arcTo(QRectF(r.left() + r.width() * 0.15, r.top(), r.width() * 0.7,
                         r.width() * 0.7), 210, -240);
        pin.closeSubpath();
        p.drawPath(pin);
        break;
    }
    }
}

} // namespace

QPixmap render(const QString &text, const QColor &colour, Icon icon, qreal devicePixelRatio)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int iconEdge = 16;
    const int padX = 10, padY = 6, gap = 6, shadow = 3;
    // A text 100 wide gives a chip 10 + 16 + 6 + 100 + 10 = 142 wide. With the shadow margin the
    // pixmap is 145 wide, or 290 device pixels at ratio 2.
    const QSize chip(padX + iconEdge + gap + metrics.horizontalAdvance(text) + padX,
                     padY + std::max(iconEdge, metrics.height()) + padY);
    QPixmap pixmap((QSizeF(chip.width() + shadow, chip.height() + shadow) * devicePixelRatio)
                       .toSize());
    // Must be set before the painter opens, so that it draws in logical units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, 0, chip.width(), chip.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(body.translated(shadow - 1, shadow - 1), 8, 8);
    // The opaque white keeps the shadow from showing through the translucent tint.
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(body, 8, 8);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    p.setBrush(tint);
    p.setPen(QPen(colour, 1));
    // The half-pixel inset keeps the whole one-wide border inside the body.
    p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintIcon(p, QRectF(padX, (chip.height() - iconEdge) / 2.0, iconEdge, iconEdge), icon,
              colour);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(padX + iconEdge + gap, 0, chip.width(), chip.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

} // namespace DragChip

} // namespace tarvik
