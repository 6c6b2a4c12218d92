#pragma once

#include <QHashFunctions>
#include <QPointF>

namespace tarvik {

// One square image of the standard slippy-map scheme (Web Mercator): zoom level,
// column and row. Column 0 is at longitude -180, row 0 at the northern edge.
struct MapTile
{
    static constexpr int edge = 256; // pixels of one tile as served

    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const MapTile &other) const = default;

    // Tiles across (and down) the world at `zoom`.
    static int tilesAcross(int zoom) { return 1 << zoom; }
    // Where a position falls in tile units at `zoom`: the integer parts are the
    // tile's column and row, the fractions the place inside it. Latitudes beyond
    // the projection's limit (about ±85.05°) are held at it.
    static QPointF tilePoint(double latitude, double longitude, int zoom);
};

inline size_t qHash(const MapTile &tile, size_t seed = 0) noexcept
{
    return qHashMulti(seed, tile.zoom, tile.x, tile.y);
}

} // namespace tarvik
