#pragma once

#include "models/date_bucket.h"

#include <QPixmap>

// The image under the pointer while a date bucket is dragged.
class BucketDragFeedback
{
public:
    explicit BucketDragFeedback(DateBucket bucket) : m_bucket(std::move(bucket)) {}

    QString text() const { return m_bucket.label(); }
    QPixmap pixmap(qreal devicePixelRatio = 1) const;

private:
    DateBucket m_bucket;
};
