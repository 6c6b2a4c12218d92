/*
 * Gives the shared bucket mime template its format name for location buckets.
 */
#pragma once

#include "models/location_bucket.h"
#include "views/bucket_mime.h"

namespace tarvik {

using LocationBucketMime = BucketMime<LocationBucket>;

// A full specialisation in a header needs inline, or each including source would define it again.
template <>
inline QString BucketMime<LocationBucket>::type()
{
    return QStringLiteral("application/x-tarvik-location-bucket");
}

} // namespace tarvik
