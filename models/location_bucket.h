#pragma once

#include "models/gps_location.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// A named position the user keeps and drops onto images.
class LocationBucket
{
public:
    LocationBucket(QString name, GpsLocation location)
        : m_name(std::move(name)), m_location(location)
    {
    }

    const QString &name() const { return m_name; }
    const GpsLocation &location() const { return m_location; }

    QString subtitle() const { return m_location.label(); }
    // By name, ignoring case; names differing only in case compare equal.
    int compareTo(const LocationBucket &other) const;

    nlohmann::ordered_json toJson() const;
    // Nothing unless "name" is a text and "location" a valid position object.
    static std::optional<LocationBucket> fromJson(const nlohmann::ordered_json &object);

    bool operator==(const LocationBucket &other) const = default;

private:
    QString m_name;
    GpsLocation m_location;
};

size_t qHash(const LocationBucket &bucket, size_t seed = 0) noexcept;

} // namespace tarvik
