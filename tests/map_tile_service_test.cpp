// The small map and its tiles: which tiles a position needs, the requests the tile
// server sees (User-Agent, at most two at once), the disk cache that spares a
// second request, and servers that answer garbage or nothing.

#include "models/map_tile.h"
#include "screens/location_panel_binding.h"
#include "services/images/map_tile_service.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"
#include "views/map_view.h"

#include <QBuffer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tarvik_tests::map_tile_service_test {

using namespace tarvik;

namespace {

using Response = LoopbackHttpServer::Response;

QByteArray pngTile(int edge = MapTile::edge)
{
    QImage image(edge, edge, QImage::Format_RGB32);
    image.fill(QColor(0xaa, 0xd3, 0xdf));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Response tileResponse(const QByteArray &body)
{
    Response response;
    response.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}};
    response.body = body;
    return response;
}

} // namespace

class MapTileServiceTest : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    std::unique_ptr<QTemporaryDir> m_cache;

    QString urlTemplate() const
    {
        return m_server.url().toString() + QStringLiteral("/{z}/{x}/{y}.png");
    }

    // A shown map of the usual size, fed by `tiles`.
    static std::unique_ptr<MapView> shownMap(MapTileService *tiles, QSize size = {240, 120})
    {
        auto view = std::make_unique<MapView>();
        view->resize(size);
        LocationPanelBinding::bindMap(tiles, view.get());
        view->show();
        return view;
    }

    QStringList targets() const
    {
        QStringList out;
        for (const LoopbackHttpServer::Request &request : m_server.requests())
            out.append(QString::fromLatin1(request.target));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.listen());
    }

    void init()
    {
        m_cache = std::make_unique<QTemporaryDir>();
        m_server.setHandler([](const LoopbackHttpServer::Request &) {
            return tileResponse(pngTile());
        });
    }

    void tilePoint_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("Eiffel Tower") << 48.8584 << 2.2945 << 12 << 2074 << 1409;
        QTest::newRow("Sydney") << -33.8568 << 151.2153 << 12 << 3768 << 2457;
        QTest::newRow("origin") << 0.0 << 0.0 << 1 << 1 << 1;
        QTest::newRow("pole held at the edge") << 90.0 << -180.0 << 12 << 0 << 0;
    }

    void tilePoint()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, y);
        const QPointF point = MapTile::tilePoint(latitude, longitude, zoom);
        QCOMPARE(int(point.x()), x);
        QCOMPARE(int(point.y()), y);
    }

    // The tiles around the Eiffel Tower with the program's name, then from disk.
    void requestsAndDiskCache()
    {
        {
            MapTileService tiles(urlTemplate(), m_cache->path());
            auto view = shownMap(&tiles);
            view->setPosition(GpsLocation(48.8584, 2.2945));
            QVERIFY(!view->neededTiles().isEmpty());
            QTRY_COMPARE(view->shownTileCount(), view->neededTiles().size());
        }
        const QStringList asked = targets();
        QVERIFY2(asked.contains(QStringLiteral("/12/2074/1409.png")), qPrintable(asked.join(' ')));
        QVERIFY(asked.contains(QStringLiteral("/12/2073/1409.png")));
        for (const LoopbackHttpServer::Request &request : m_server.requests()) {
            const QByteArray agent = request.header("User-Agent");
            QVERIFY2(agent.startsWith("TarvikMap/")
                         && agent.endsWith("(technology.quorvel.tarvik)"),
                     agent.constData());
        }

        // A new service, so nothing is in memory: the disk answers.
        const qsizetype before = m_server.requests().size();
        MapTileService again(urlTemplate(), m_cache->path());
        auto view = shownMap(&again);
        view->setPosition(GpsLocation(48.8584, 2.2945));
        QTRY_COMPARE(view->shownTileCount(), view->neededTiles().size());
        QCOMPARE(m_server.requests().size(), before);
    }

    // A silent server holds two requests and no more; the map stays grey and the
    // event loop runs. When they time out the next tiles are asked for.
    void hangingServer()
    {
        m_server.setHandler([](const LoopbackHttpServer::Request &) {
            Response response;
            response.neverAnswer = true;
            return response;
        });
        const qsizetype before = m_server.requests().size();
        MapTileService tiles(urlTemplate(), m_cache->path(), nullptr, 400);
        auto view = shownMap(&tiles, {600, 400});
        view->setPosition(GpsLocation(-33.8568, 151.2153));
        QVERIFY(view->neededTiles().size() > MapTileService::maxRunning);
        QTRY_COMPARE(m_server.requests().size() - before, qsizetype(MapTileService::maxRunning));
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size() - before, qsizetype(MapTileService::maxRunning));
        QCOMPARE(tiles.runningCount(), MapTileService::maxRunning);
        QTRY_VERIFY(m_server.requests().size() - before > MapTileService::maxRunning);
        QCOMPARE(view->shownTileCount(), 0);
    }

    // A server's larger tiles (for dense screens) are kept at the size the map draws.
    void largerTilesAreKeptAtTileSize()
    {
        m_server.setHandler([](const LoopbackHttpServer::Request &) {
            return tileResponse(pngTile(2 * MapTile::edge));
        });
        MapTileService tiles(urlTemplate(), m_cache->path());
        QList<QSize> sizes;
        connect(&tiles, &MapTileService::tileReady, this,
                [&sizes](const MapTile &, const QImage &image) { sizes << image.size(); });
        tiles.request({MapTile{12, 2074, 1409}});
        QTRY_COMPARE(sizes.size(), 1);
        QCOMPARE(sizes.first(), QSize(MapTile::edge, MapTile::edge));
    }

    // Garbage and errors are not shown, not cached, and asked for again next time.
    void badAnswers_data()
    {
        QTest::addColumn<Response>("response");
        QTest::newRow("not a picture") << tileResponse("<html>Too many requests</html>");
        QTest::newRow("truncated PNG") << tileResponse(pngTile().left(60));
        Response missing = tileResponse(pngTile());
        missing.status = 404;
        QTest::newRow("404 with a picture") << missing;
        Response dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped;
        Response endless = tileResponse(pngTile());
        endless.endless = true;
        QTest::newRow("body that never ends") << endless;
        QTest::newRow("body over the cap")
            << tileResponse(QByteArray(MapTileService::maxTileBytes + 1, '\0'));
        QTest::newRow("picture far larger than a tile") << tileResponse(pngTile(4000));
    }

    void badAnswers()
    {
        QFETCH(Response, response);
        m_server.setHandler([response](const LoopbackHttpServer::Request &) { return response; });
        MapTileService tiles(urlTemplate(), m_cache->path());
        auto view = shownMap(&tiles);
        const qsizetype before = m_server.requests().size();
        const qint64 sentBefore = m_server.endlessBytesSent();
        view->setPosition(GpsLocation(10, 10));
        // Qt asks once more itself when a connection drops.
        QTRY_VERIFY(m_server.requests().size() - before >= view->neededTiles().size());
        QTRY_COMPARE(tiles.runningCount(), 0);
        QCOMPARE(view->shownTileCount(), 0);
        // Cut off at the cap, give or take what the sockets hold in flight.
        QVERIFY(m_server.endlessBytesSent() - sentBefore
                < 4 * MapTileService::maxTileBytes * view->neededTiles().size());
        QTRY_COMPARE(m_server.endlessOpen(), 0);

        const qsizetype firstRound = m_server.requests().size();
        view->setPosition(std::nullopt);
        view->setPosition(GpsLocation(10, 10));
        QTRY_VERIFY(m_server.requests().size() > firstRound);
    }
};

} // namespace tarvik_tests::map_tile_service_test

TARVIK_TEST_MAIN(tarvik_tests::map_tile_service_test::MapTileServiceTest)
#include "map_tile_service_test.moc"
