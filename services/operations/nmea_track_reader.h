#pragma once

#include "services/operations/track_builder.h"

#include <QIODevice>
#include <QString>

#include <optional>

namespace tarvik {

// The fixes of an NMEA 0183 log: RMC sentences (time, date, position) and GGA
// sentences (time, position, altitude), from any talker ($GP, $GN, ...). GGA has
// no date; it takes the date of the RMC around it. Sentences whose checksum is
// wrong, or that report no fix, are skipped. Reads one line at a time.
class NmeaTrackReader
{
public:
    // Nothing when the log was read, else why not.
    static std::optional<QString> read(QIODevice &device, TrackBuilder &builder);
};

} // namespace tarvik
