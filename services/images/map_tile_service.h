#pragma once

#include "models/map_tile.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

namespace tarvik {

// Fetches map tiles for the map views. Tile servers ask clients to name themselves,
// to keep few requests open and to cache what they send, so every request carries
// the program's User-Agent, at most `maxRunning` run at once, and answers are kept
// on disk (honouring the server's cache headers) and, decoded, in memory. A tile
// that fails or does not decode is simply not delivered; it is tried again the
// next time it is asked for.
class MapTileService : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxRunning = 2;
    static constexpr qint64 diskCacheBytes = 50 * 1024 * 1024;
    // Decoded tiles are kept at MapTile::edge pixels, counted by their bytes.
    static constexpr qint64 memoryCacheBytes = qint64(96) * MapTile::edge * MapTile::edge * 4;
    // A tile is a small picture: a larger body, or a picture much larger than a
    // tile, is not one and is neither read whole nor decoded.
    static constexpr qint64 maxTileBytes = 2 * 1024 * 1024;
    static constexpr int maxTileSide = 2048;
    static constexpr int maxQueued = 48;
    static constexpr int defaultTimeoutMs = 15000;

    // Tiles from TARVIK_TILE_URL (or OpenStreetMap's) cached in the user's cache folder.
    explicit MapTileService(QObject *parent = nullptr);
    // `urlTemplate` holds {z}, {x} and {y}.
    MapTileService(const QString &urlTemplate, const QString &cacheFolder,
                   QObject *parent = nullptr, int timeoutMs = defaultTimeoutMs);
    ~MapTileService() override;

    static QString defaultUrlTemplate();
    static QString defaultCacheFolder();
    static QByteArray userAgent();
    QUrl tileUrl(const MapTile &tile) const;

    // Delivers each tile through `tileReady`: at once from memory, else once fetched.
    // The newest requests go first; old ones beyond `maxQueued` are forgotten.
    void request(const QList<MapTile> &tiles);

    int runningCount() const { return int(m_running.size()); }

Q_SIGNALS:
    void tileReady(const MapTile &tile, const QImage &image);

private:
    void startNext();
    void finished(QNetworkReply *reply, const MapTile &tile);

    QString m_urlTemplate;
    int m_timeoutMs;
    QNetworkAccessManager *m_network;
    QNetworkDiskCache *m_diskCache;
    QCache<MapTile, QImage> m_images;
    QList<MapTile> m_queue;
    QHash<MapTile, QNetworkReply *> m_running;
};

} // namespace tarvik
