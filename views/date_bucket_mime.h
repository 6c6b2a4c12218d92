#pragma once

#include "models/date_bucket.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <optional>

// The drag payload of a date bucket: its JSON object under a type of our own, so
// that only our rows and panels take it and a drop from elsewhere never turns
// into a date.
namespace DateBucketMime {

inline QString type()
{
    return QStringLiteral("application/x-tarvik-date-bucket");
}

inline QMimeData *encode(const DateBucket &bucket)
{
    auto *mime = new QMimeData;
    mime->setData(type(), QByteArray::fromStdString(bucket.toJson().dump()));
    return mime;
}

// Nothing when the drag carries no bucket or one that does not read back.
inline std::optional<DateBucket> decode(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(type()))
        return std::nullopt;
    const QByteArray bytes = mime->data(type());
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return DateBucket::fromJson(json);
}

} // namespace DateBucketMime
