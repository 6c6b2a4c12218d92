#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace tarvik {

// The small raised chip that follows the pointer during a drag: an icon and one
// line of 13-point semi-bold text in the chip's colour on a light tint of it.
namespace DragChip {

enum class Icon { Document, Calendar, Pin };

QPixmap render(const QString &text, const QColor &colour, Icon icon, qreal devicePixelRatio = 1);

} // namespace DragChip

} // namespace tarvik
