#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// The drag payload of a bucket: its JSON object under a type of our own for each
// kind, so that only our rows and panels take it and a drop from elsewhere (or a
// bucket of the other kind) never turns into a date or a place. Each kind names
// its type beside its alias (date_bucket_mime.h, location_bucket_mime.h).
template <class Bucket>
class BucketMime
{
public:
    static QString type();

    static QMimeData *encode(const Bucket &bucket)
    {
        auto *mime = new QMimeData;
        mime->setData(type(), QByteArray::fromStdString(bucket.toJson().dump()));
        return mime;
    }

    // Nothing when the drag carries no bucket of this kind or one that does not
    // read back.
    static std::optional<Bucket> decode(const QMimeData *mime)
    {
        if (!mime || !mime->hasFormat(type()))
            return std::nullopt;
        const QByteArray bytes = mime->data(type());
        const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr,
                                                        false);
        if (json.is_discarded() || !json.is_object())
            return std::nullopt;
        return Bucket::fromJson(json);
    }
};

} // namespace tarvik
