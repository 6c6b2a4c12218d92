#include "services/images/map_tile_service.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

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
      m_images(memoryCacheTiles)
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
        image.loadFromData(reply->readAll());
    if (image.isNull()) {
        // Whatever came instead of a picture must not be served from the cache later.
        m_diskCache->remove(reply->url());
    } else {
        m_images.insert(tile, new QImage(image));
        Q_EMIT tileReady(tile, image);
    }
    startNext();
}
