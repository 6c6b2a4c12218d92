#include "services/images/map_tile_service.h"

#include "services/platform/capped_reply.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

namespace tarvik {

namespace {

// A tile's picture at the edge the map draws; nothing for a body that is no
// picture or one far larger than a tile (which would cost its full size decoded).
QImage decodeTile(const QByteArray &body)
{
    if (body.size() > MapTileService::maxTileBytes)
        return {};
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MapTileService::maxTileSide
        || size.height() > MapTileService::maxTileSide)
        return {};
    if (size != QSize(MapTile::edge, MapTile::edge))
        reader.setScaledSize(QSize(MapTile::edge, MapTile::edge));
    return reader.read();
}

} // namespace

MapTileService::MapTileService(QObject *parent)
    : MapTileService(defaultUrlTemplate(), defaultCacheFolder(), parent)
{
}

MapTileService::MapTileService(const QString &urlTemplate, const QString &cacheFolder,
                               QObject *parent, int timeoutMs)
    : QObject(parent),
      m_urlTemplate(urlTemplate),
      m_timeoutMs(timeoutMs),
      m_network(new QNetworkAccessManager(this)),
      m_diskCache(new QNetworkDiskCache(this)),
      m_images(int(memoryCacheBytes / 1024)) // in KiB, to stay within the cache's int
{
    m_diskCache->setCacheDirectory(cacheFolder);
    m_diskCache->setMaximumCacheSize(diskCacheBytes);
    m_network->setCache(m_diskCache); // the manager does not take it: both are our children
}

MapTileService::~MapTileService()
{
    // Replies still open would otherwise call back into a half-destroyed service.
    for (QNetworkReply *reply : std::as_const(m_running)) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString MapTileService::defaultUrlTemplate()
{
    const QString configured = qEnvironmentVariable("TARVIK_TILE_URL");
    return configured.isEmpty() ? QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png")
                                : configured;
}

QString MapTileService::defaultCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("map-tiles"));
}

QByteArray MapTileService::userAgent()
{
    return QByteArrayLiteral("TarvikMap/" TARVIK_VERSION " (technology.quorvel.tarvik)");
}

QUrl MapTileService::tileUrl(const MapTile &tile) const
{
    QString text = m_urlTemplate;
    text.replace(QStringLiteral("{z}"), QString::number(tile.zoom));
    text.replace(QStringLiteral("{x}"), QString::number(tile.x));
    text.replace(QStringLiteral("{y}"), QString::number(tile.y));
    return QUrl(text);
}

void MapTileService::request(const QList<MapTile> &tiles)
{
    QList<MapTile> fresh;
    for (const MapTile &tile : tiles) {
        if (const QImage *image = m_images.object(tile)) {
            Q_EMIT tileReady(tile, *image);
            continue;
        }
        if (m_running.contains(tile))
            continue;
        m_queue.removeAll(tile);
        fresh.append(tile);
    }
    m_queue = fresh + m_queue;
    if (m_queue.size() > maxQueued)
        m_queue.resize(maxQueued);
    startNext();
}

void MapTileService::startNext()
{
    while (m_running.size() < maxRunning && !m_queue.isEmpty()) {
        const MapTile tile = m_queue.takeFirst();
        QNetworkRequest request(tileUrl(tile));
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setTransferTimeout(m_timeoutMs);
        QNetworkReply *reply = m_network->get(request);
        // A server that never stops sending is cut off at the cap and at the timeout.
        CappedReply::limit(reply, maxTileBytes, std::chrono::milliseconds(m_timeoutMs));
        m_running.insert(tile, reply);
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, tile] { finished(reply, tile); });
    }
}

void MapTileService::finished(QNetworkReply *reply, const MapTile &tile)
{
    m_running.remove(tile);
    reply->deleteLater();
    QImage image;
    if (reply->error() == QNetworkReply::NoError)
        image = decodeTile(reply->read(maxTileBytes + 1));
    if (image.isNull()) {
        // Whatever came instead of a picture must not be served from the cache later.
        m_diskCache->remove(reply->url());
    } else {
        const int kib = int(std::max<qint64>(1, image.sizeInBytes() / 1024));
        m_images.insert(tile, new QImage(image), kib);
        Q_EMIT tileReady(tile, image);
    }
    startNext();
}

} // namespace tarvik
