/*
 * Orders and hashes named positions and carries them to and from JSON. fromJson() reads the two
 * keys toJson() writes and leaves checking the position to GpsLocation.
 */
#include "models/location_bucket.h"

namespace tarvik {

int LocationBucket::compareTo(const LocationBucket &other) const
{
    // Lowercasing both names makes the case-sensitive comparison ignore case; a 0 here does not
    // imply operator==, which also compares case and position.
    const int c = QString::compare(m_name.toLower(), other.m_name.toLower(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

nlohmann::ordered_json LocationBucket::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["name"] = m_name.toStdString();
    object["location"] = m_location.toJson();
    return object;
}

std::optional<LocationBucket> LocationBucket::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto name = object.find("name");
    const auto location = object.find("location");
    if (name == object.end() || !name->is_string() || location == object.end())
        return std::nullopt;
    std::optional<GpsLocation> position = GpsLocation::fromJson(*location);
    if (!position)
        return std::nullopt;
    return LocationBucket(QString::fromStdString(name->get<std::string>()), *position);
}

size_t qHash(const LocationBucket &bucket, size_t seed) noexcept
{
    // Uses the name with its case, in step with operator== and not with compareTo().
    return qHashMulti(seed, bucket.name(), bucket.location());
}

} // namespace tarvik
