#pragma once

#include "models/date_bucket.h"
#include "views/draggable_tile.h"

namespace tarvik {

// One date bucket in the panel: dragged onto rows to date them, and a target for
// files dragged from the list.
class BucketTile : public DraggableTile
{
    Q_OBJECT
public:
    explicit BucketTile(DateBucket bucket, QWidget *parent = nullptr);

    const DateBucket &bucket() const { return m_bucket; }

    // The calendar colour that tells the granularity: blue, teal, green.
    static QColor granularityColour(DateGranularity granularity);
    static QPixmap calendarIcon(const QColor &colour, int edge, qreal devicePixelRatio = 1);

private:
    DateBucket m_bucket;
};

} // namespace tarvik
