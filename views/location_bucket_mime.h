#pragma once

#include "models/location_bucket.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <optional>

// The drag payload of a location bucket: its JSON object under a type of our own,
// so that only our rows take it and a drop from elsewhere never becomes a place.
namespace LocationBucketMime {

inline QString type()
{
    return QStringLiteral("application/x-tarvik-location-bucket");
}

inline QMimeData *encode(const LocationBucket &bucket)
{
    auto *mime = new QMimeData;
    mime->setData(type(), QByteArray::fromStdString(bucket.toJson().dump()));
    return mime;
}

// Nothing when the drag carries no bucket or one that does not read back.
inline std::optional<LocationBucket> decode(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(type()))
        return std::nullopt;
    const QByteArray bytes = mime->data(type());
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return LocationBucket::fromJson(json);
}

} // namespace LocationBucketMime
