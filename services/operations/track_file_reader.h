#pragma once

#include "models/track_read_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tarvik {

// Reads track logs of any kind we know, judged by their content: GPX, KML, NMEA
// or a location-history JSON. Several files make one track. A file that cannot
// be read at all, or whose XML or JSON breaks off, fails the whole reading with
// its name and the reason, so nothing is placed from a track half read.
class TrackFileReader
{
public:
    static TrackReadResult readNow(const QString &path);
    static TrackReadResult readNow(const QStringList &paths);
    // The same on a worker thread: a year of history takes seconds.
    static QCoro::Task<TrackReadResult> read(QStringList paths);
};

} // namespace tarvik
