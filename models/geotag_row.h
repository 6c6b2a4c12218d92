#pragma once

#include "models/geotag_photo.h"
#include "models/track_match.h"

#include <QString>

#include <optional>

namespace tarvik {

// One photo of a preview: its instant on the track's clock, what the track says
// there, and what will happen to it.
struct GeotagRow
{
    enum class Outcome { place, keep, leaveAlone };

    GeotagPhoto photo;
    std::optional<qint64> instantMs; // capture + the camera offset, UTC
    TrackMatch match;
    Outcome outcome = Outcome::leaveAlone;
    QString reason; // for keep and leaveAlone: "no fix within 30 min"

    bool places() const { return outcome == Outcome::place; }
};

} // namespace tarvik
