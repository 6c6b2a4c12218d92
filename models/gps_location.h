#pragma once

#include "models/gps_rational.h"

#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace tarvik {

// A geographic position in signed decimal degrees, with an optional altitude in metres.
// Two positions are the same place when they agree to six decimals; the altitude
// does not count.
class GpsLocation
{
public:
    GpsLocation(double latitude, double longitude, std::optional<double> altitude = std::nullopt)
        : m_latitude(latitude), m_longitude(longitude), m_altitude(altitude)
    {
    }

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    std::optional<double> altitude() const { return m_altitude; }
    // Finite, latitude within ±90 and longitude within ±180: a place that can be
    // shown and written. Stored and read positions may be anything.
    bool isOnGlobe() const;

    // "48.858400, 2.294500"
    QString label() const;
    // "33°51′24.5″S, 151°12′55.1″E"
    QString dmsLabel() const;

    // What a user types: "lat, lon" or "lat, lon, altitude", plain decimals (sign and
    // exponent allowed, ASCII only), latitude within ±90, longitude within ±180.
    static std::optional<GpsLocation> tryParse(const QString &text);

    // One EXIF value: a number as it is, a GpsRational as a division (0 over 0 is
    // 0), anything else through its text, or 0.
    static double rationalToDouble(const QVariant &value);
    // Degrees, minutes, seconds (further values ignored; fewer than three give 0),
    // negated for the reference "S" or "W".
    static double dmsRationalsToDecimal(const QVariantList &values, const QString &ref);
    // (degrees/1, minutes/1, seconds in ten-thousandths/10000) of the absolute value.
    static std::array<GpsRational, 3> decimalToDmsRationals(double decimal);

    nlohmann::ordered_json toJson() const;
    static std::optional<GpsLocation> fromJson(const nlohmann::ordered_json &object);

    bool operator==(const GpsLocation &other) const;

    // Six-decimal text of one coordinate: the form equality and hashing use.
    static QString sixDecimals(double value);

private:
    double m_latitude;
    double m_longitude;
    std::optional<double> m_altitude;
};

size_t qHash(const GpsLocation &location, size_t seed = 0) noexcept;

} // namespace tarvik
