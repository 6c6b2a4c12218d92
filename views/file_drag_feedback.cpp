#include "views/file_drag_feedback.h"

#include "views/drag_chip.h"

QString FileDragFeedback::text() const
{
    return QString::number(m_count) + (m_count == 1 ? QStringLiteral(" file")
                                                    : QStringLiteral(" files"));
}

QPixmap FileDragFeedback::pixmap(qreal devicePixelRatio) const
{
    return DragChip::render(text(), QColor(0x3F, 0x51, 0xB5), DragChip::Icon::Document,
                            devicePixelRatio);
}
