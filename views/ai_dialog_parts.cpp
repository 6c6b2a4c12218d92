/*
 * Builds small widgets and icons for dialogs. Icons are drawn as vector shapes at two pixel
 * densities by one helper that works in fractions of the icon's size, so the shapes scale with it.
 * Label text goes through one function that sets the visible text and the accessible name
 * together, both at creation and on later updates.
 */
#include "views/ai_dialog_parts.h"

#include "views/toolbar_icons.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace tarvik {

namespace AiDialogParts {

QLabel *label(const QString &text, int pixelSize, QWidget *parent, bool muted)
{
    auto *label = new QLabel(parent);
    // With the format fixed, markup in a file name or an error message is shown as typed and not
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    if (muted)
        label->setForegroundRole(QPalette::PlaceholderText);
    showText(label, text);
    return label;
}

void showText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line is drawn in the widget's foreground colour, so this role sets its shade.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

namespace {

// `s` is the side of the square in logical units, with the origin at its top left corner.
void drawGlyph(QPainter &painter, Glyph glyph, const QColor &color, qreal s)
{
    // A twelfth of the side, but at least 1.2 so that small icons stay readable: side 18 gives
    // 1.5, side 12 gives 1.2.
    const qreal pen = qMax<qreal>(1.2, s / 12);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Inset by a full pen width, as the stroke reaches half its width outside the rectangle and
    // would be cut off at the pixmap's edge.
    const QRectF ring(pen, pen, s - 2 * pen, s - 2 * pen);
    switch (glyph) {
    case Glyph::Check: {
        painter.drawEllipse(ring);
        QPainterPath tick;
        tick.moveTo(s * 0.30, s * 0.52);
        tick.lineTo(s * 0.45, s * 0.67);
        tick.lineTo(s * 0.71, s * 0.37);
        painter.drawPath(tick);
        break;
    }
    case Glyph::Question:
    case Glyph::Info:
    case Glyph::Error: {
        painter.drawEllipse(ring);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qMax(6, int(s * 0.62)));
        painter.setFont(font);
        const QString text = glyph == Glyph::Question ? QStringLiteral("?")
                             : glyph == Glyph::Info   ? QStringLiteral("i")
                                                      : QStringLiteral("!");
        painter.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
        break;
    }
    case Glyph::Image: {
        painter.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), s * 0.08, s * 0.08);
        painter.drawEllipse(QPointF(s * 0.35, s * 0.4), s * 0.06, s * 0.06);
        QPainterPath hills;
        hills.moveTo(s * 0.15, s * 0.75);
        hills.lineTo(s * 0.42, s * 0.5);
        hills.lineTo(s * 0.6, s * 0.66);
        hills.lineTo(s * 0.7, s * 0.56);
        hills.lineTo(s * 0.86, s * 0.75);
        painter.drawPath(hills);
        break;
    }
    case Glyph::People:
        painter.drawEllipse(QPointF(s * 0.38, s * 0.35), s * 0.13, s * 0.13);
        // Arc angles count in sixteenths of a degree, so 180 * 16 from 0 is the upper half of the
        // ellipse: shoulders under the head.
        painter.drawArc(QRectF(s * 0.14, s * 0.55, s * 0.48, s * 0.4), 0, 180 * 16);
        painter.drawEllipse(QPointF(s * 0.68, s * 0.38), s * 0.1, s * 0.1);
        painter.drawArc(QRectF(s * 0.52, s * 0.58, s * 0.34, s * 0.32), 0, 180 * 16);
        break;
    case Glyph::Document:
        painter.drawRect(QRectF(s * 0.22, s * 0.12, s * 0.56, s * 0.76));
        for (qreal y : {0.35, 0.5, 0.65})
            painter.drawLine(QPointF(s * 0.32, s * y), QPointF(s * 0.68, s * y));
        break;
    }
}

} // namespace

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // The ratio makes the painter work in logical units, so size 18 is drawn as 18 on both the
        // 18 and the 36 pixel pixmap, and a dense screen gets sharp lines.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawGlyph(painter, glyph, color, size);
        // Painting ends before the pixmap is handed to the icon, which shares its data.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon sparkles(const QWidget *forPalette)
{
    return ToolbarIcons::icon(ToolbarIcons::Sparkles, forPalette->palette());
}

QColor green() { return QColor(0x2e, 0x7d, 0x32); }
QColor orange() { return QColor(0xef, 0x6c, 0x00); }
QColor blue() { return QColor(0x15, 0x65, 0xc0); }
QColor red() { return QColor(0xc6, 0x28, 0x28); }

} // namespace AiDialogParts

} // namespace tarvik
