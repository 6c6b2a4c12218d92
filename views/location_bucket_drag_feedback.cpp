/*
 * Renders a bucket's name as a drag chip with a pin, in the colour rows use for location bucket
 * drops.
 */
#include "views/location_bucket_drag_feedback.h"

#include "views/drag_chip.h"
#include "views/file_row_delegate.h"

QPixmap LocationBucketDragFeedback::pixmap(qreal devicePixelRatio) const
{
    return DragChip::render(text(), FileRowDelegate::locationBucketDropColour(),
                            DragChip::Icon::Pin, devicePixelRatio);
}
