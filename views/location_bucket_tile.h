#pragma once

#include "models/location_bucket.h"
#include "views/draggable_tile.h"

namespace tarvik {

// One location bucket in the panel: dragged onto rows to give them its place, and
// a target for files dragged from the list.
class LocationBucketTile : public DraggableTile
{
    Q_OBJECT
public:
    explicit LocationBucketTile(LocationBucket bucket, QWidget *parent = nullptr);

    static QColor pinColour(); // deep orange, as the rows' highlight for a bucket

    const LocationBucket &bucket() const { return m_bucket; }

private:
    LocationBucket m_bucket;
};

} // namespace tarvik
