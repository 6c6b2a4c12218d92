/*
 * Words a number of dragged files and has DragChip draw that text beside a document icon, at the
 * pixel ratio the caller gives.
 */
#include "views/file_drag_feedback.h"

#include "views/drag_chip.h"

#include <QCoreApplication>

namespace tarvik {

QString FileDragFeedback::text() const
{
    return QCoreApplication::translate("FileDragFeedback", "%n file(s)", nullptr, m_count);
}

QPixmap FileDragFeedback::pixmap(qreal devicePixelRatio) const
{
    return DragChip::render(text(), QColor(0x3F, 0x51, 0xB5), DragChip::Icon::Document,
                            devicePixelRatio);
}

} // namespace tarvik
