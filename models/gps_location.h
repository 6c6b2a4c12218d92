#pragma once

#include <optional>

// A geographic position in signed decimal degrees, with an optional altitude in metres.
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

private:
    double m_latitude;
    double m_longitude;
    std::optional<double> m_altitude;
};
