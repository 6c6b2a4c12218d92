#pragma once

#include "services/operations/track_builder.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace tarvik {

// The records of a phone's location-history export in JSON: every object with
// "latitudeE7" and "longitudeE7", timed by its "timestamp" (ISO 8601) or
// "timestampMs" (milliseconds, as text or number), with its "altitude" when it
// has one. Such files reach hundreds of megabytes, so they are parsed as a
// stream of events (nlohmann's SAX interface): memory grows with the fixes
// found, never with the file: one value (or the space between two) of more than
// trackLimits::maxPieceBytes, or objects nested deeper than
// trackLimits::maxJsonDepth, end the reading with an error.
class LocationHistoryReader
{
public:
    // Nothing when the file was read, else why not ("not valid JSON at byte 812: ...").
    static std::optional<QString> read(QIODevice &file, TrackBuilder &builder);
};

} // namespace tarvik
