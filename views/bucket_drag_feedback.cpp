#include "views/bucket_drag_feedback.h"

#include "views/drag_chip.h"
#include "views/file_row_delegate.h"

QPixmap BucketDragFeedback::pixmap(qreal devicePixelRatio) const
{
    return DragChip::render(text(), FileRowDelegate::dateBucketDropColour(),
                            DragChip::Icon::Calendar, devicePixelRatio);
}
