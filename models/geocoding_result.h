#pragma once

#include "models/gps_location.h"

#include <QString>

namespace tarvik {

// A place found for an address: its position and the name to show for it.
struct GeocodingResult
{
    GpsLocation location;
    QString displayName;
    // Why the search could not be made (no answer, an unreadable one); empty for a
    // place. A search that was made and found nothing gives no result at all.
    QString failure;

    static GeocodingResult failed(const QString &why) { return {GpsLocation(0, 0), {}, why}; }
};

} // namespace tarvik
