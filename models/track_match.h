#pragma once

#include "models/gps_location.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvik {

// Where a track puts one instant: a position, or the reason there is none. The
// time to the nearest fix tells how far the track's evidence is.
struct TrackMatch
{
    std::optional<GpsLocation> position;
    std::optional<qint64> toNearestFixMs; // absolute; none for an empty track
    bool interpolated = false;            // between two fixes, not one fix's own
    QString reason;                       // why there is no position

    bool matched() const { return position.has_value(); }
};

} // namespace tarvik
