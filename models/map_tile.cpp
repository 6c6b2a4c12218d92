/*
 * Projects a latitude and longitude to fractional Web Mercator tile coordinates.
 */
#include "models/map_tile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

QPointF MapTile::tilePoint(double latitude, double longitude, int zoom)
{
    constexpr double maxLatitude = 85.0511287798066;
    const double n = tilesAcross(zoom);
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (longitude + 180) / 360 * n;
    // Rows grow southwards: at zoom 1 the equator gives (1 - 0) / 2 * 2 = 1, the line between the
    // two rows.
    const double y = (1 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2 * n;
    return QPointF(x, y);
}

} // namespace tarvik
