#pragma once

#include "models/gps_location.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <optional>

namespace tarvik {

// One recorded position of a track log, kept small: a year of a phone's history
// is millions of them. The altitude is NaN when the log gives none, the time
// `noTime` when the fix has none (such fixes are drawn, never matched).
struct TrackFix
{
    static constexpr qint64 noTime = std::numeric_limits<qint64>::min();

    double latitude = 0;
    double longitude = 0;
    double altitude = std::numeric_limits<double>::quiet_NaN();
    qint64 msecs = noTime; // milliseconds since the Unix epoch, UTC

    bool hasTime() const { return msecs != noTime; }
    bool hasAltitude() const { return !std::isnan(altitude); }
    std::optional<double> altitudeValue() const
    {
        return hasAltitude() ? std::optional<double>(altitude) : std::nullopt;
    }
    GpsLocation location() const { return GpsLocation(latitude, longitude, altitudeValue()); }
};

} // namespace tarvik
