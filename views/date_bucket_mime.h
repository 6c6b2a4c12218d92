/*
 * Gives BucketMime its date bucket form, with the MIME type string for that payload.
 */
#pragma once

#include "models/date_bucket.h"
#include "views/bucket_mime.h"

namespace tarvik {

using DateBucketMime = BucketMime<DateBucket>;

template <>
inline QString BucketMime<DateBucket>::type()
{
    return QStringLiteral("application/x-tarvik-date-bucket");
}

} // namespace tarvik
