#pragma once

#include "models/track.h"

#include <QString>

#include <optional>

namespace tarvik {

// A track file read: its fixes, or why it could not be read ("not valid XML at
// line 3: ..."). A file that is not read gives no fixes at all, so that nothing
// is placed from half a track.
struct TrackReadResult
{
    std::optional<Track> track;
    QString error;

    bool ok() const { return track.has_value(); }
    static TrackReadResult failed(QString error) { return {std::nullopt, std::move(error)}; }
};

} // namespace tarvik
