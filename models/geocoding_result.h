#pragma once

#include "models/gps_location.h"

#include <QString>

// A place found for an address: its position and the name to show for it.
struct GeocodingResult
{
    GpsLocation location;
    QString displayName;
};
