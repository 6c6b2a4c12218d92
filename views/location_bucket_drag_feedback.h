#pragma once

#include "models/location_bucket.h"

#include <QPixmap>

// The image under the pointer while a location bucket is dragged.
class LocationBucketDragFeedback
{
public:
    explicit LocationBucketDragFeedback(LocationBucket bucket) : m_bucket(std::move(bucket)) {}

    QString text() const { return m_bucket.name(); }
    QPixmap pixmap(qreal devicePixelRatio = 1) const;

private:
    LocationBucket m_bucket;
};
