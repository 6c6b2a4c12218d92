#pragma once

#include "models/zone_choice.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tarvik {

// How photos are placed from a track: the camera's clock error, the longest
// stretch the track may be silent and still be trusted, the zone a capture time
// without an offset was taken in, and whether a position already in a photo
// gives way.
struct GeotagOptions
{
    static constexpr qint64 defaultMaxGapMinutes = 30;

    // Seconds the camera's clock is behind the track's: added to each capture.
    qint64 offsetSeconds = 0;
    qint64 maxGapMs = defaultMaxGapMinutes * 60 * 1000;
    ZoneChoice zone;
    bool replace = false;

    // "[+|-][[H:]M:]S" read from the right: "+2:00" is two minutes, "-1:02:03"
    // an hour, two minutes and three seconds. Nothing for any other text.
    static std::optional<qint64> parseOffset(const QString &text);
    // "+0:02:00", "-1:02:03".
    static QString offsetText(qint64 seconds);

    bool operator==(const GeotagOptions &other) const = default;
};

} // namespace tarvik
