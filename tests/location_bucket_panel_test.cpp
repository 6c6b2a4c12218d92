// The location bucket panel bound to the screen's state: the add rules and their
// errors, coordinates typed and addresses searched through the host's geocoder (a
// loopback server here), "From selected file" following the selection, sorting,
// and every change stored at once.

#include "date_flow_fixture.h"
#include "models/json_list.h"
#include "screens/location_handlers.h"
#include "screens/location_panel_binding.h"
#include "services/images/map_tile_service.h"
#include "services/platform/preferences_service.h"
#include "support/fixture_files.h"
#include "support/loopback_http_server.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/location_bucket_panel.h"
#include "views/location_bucket_tile.h"
#include "views/map_view.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace tarvik_tests::location_bucket_panel_test {

using namespace tarvik;

namespace {

using Response = LoopbackHttpServer::Response;

// The geocoder's usual answer is a list holding one place, with its coordinates as strings. The
// name addressSearch expects, "Paris, Île-de-France", is put together from the city and state of
// the address; display_name and the country do not appear in it.
const QByteArray eiffel = R"([{"lat":"48.8584","lon":"2.2945","display_name":"Tour Eiffel",
  "address":{"city":"Paris","state":"Île-de-France","country":"France"}}])";

} // namespace

// The servers and the tile cache belong to the test object and last through the whole run, while
// each test builds its own Bound. Request logs therefore grow from test to test, so a check has to
// use the last request or a count taken beforehand, not an absolute number.
class LocationBucketPanelTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_store;
    LoopbackHttpServer m_geocoder;
    LoopbackHttpServer m_tileServer;
    QTemporaryDir m_tileCache;

    // A folder under the state, and the panel bound to it as the screen binds it.
    struct Bound
    {
        // Member order matters here: handlers holds on to folder's state and prompts, so folder
        // must be built first. Destruction runs backwards, so the panel goes first and the state
        // it is bound to goes last.
        DateFlowFixture folder;
        LocationHandlers handlers{folder.state, folder.prompts};
        MapTileService tiles;
        LocationBucketPanel panel;
        // Preferences are written before the state loads, and the state is loaded before the panel
        // is bound, so the panel starts out with exactly the buckets passed in.
        Bound(const QList<LocationBucket> &stored, const QString &tileUrl, const QString &cache)
            : tiles(tileUrl, cache)
        {
            // The preferences service outlives each Bound. Writing the list and the sort order
            // here also wipes whatever the previous test or data row left behind.
            preferencesService().setLocationBuckets(JsonList::write(stored));
            preferencesService().setLocationBucketSortAscending(true);
            folder.state.load();
            LocationPanelBinding::bind(handlers, &panel, &tiles);
            panel.resize(240, 600);
            // The panel has to be really shown: isVisible() on a child widget stays false until
            // its window is shown, and many checks below depend on it.
            panel.show();
        }
        // Names in the order the tiles are laid out, so this shows the effect of sorting, unlike
        // stored().
        QStringList shown() const
        {
            QStringList out;
            for (const LocationBucketTile *tile : panel.tiles())
                out.append(tile->bucket().name());
            return out;
        }
        QStringList stored() const
        {
            QStringList out;
            for (const LocationBucket &bucket :
                 JsonList::read<LocationBucket>(preferencesService().locationBuckets()))
                out.append(bucket.name() + QLatin1Char('@') + bucket.subtitle());
            return out;
        }
        // setText() alone does not count as pressing Enter, so the Return key is sent afterwards
        // to trigger what the field does on entry.
        void type(QLineEdit *field, const QString &text) const
        {
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
        }
    };

    // The panel is a QObject and cannot be copied or moved, so the whole set lives on the heap and
    // is handed over by pointer. The tile address keeps its {z}, {x} and {y} placeholders for the
    // tile service to fill in.
    std::unique_ptr<Bound> bound(const QList<LocationBucket> &stored = {})
    {
        return std::make_unique<Bound>(stored, m_tileServer.url().toString()
                                                   + QStringLiteral("/{z}/{x}/{y}.png"),
                                       m_tileCache.path());
    }

private Q_SLOTS:
    // Both servers must be listening before their addresses are read, and the geocoder's address
    // must be in the environment before any search is made. The preferences get an in-memory
    // store, and waitFor() runs their start-up to its end before the first test uses them.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_geocoder.listen());
        QVERIFY(m_tileServer.listen());
        qputenv("TARVIK_GEOCODER_URL", m_geocoder.url().toEncoded());
        m_store = std::make_shared<MemoryPreferenceStore>();
        QCoro::waitFor(preferencesService().init(m_store));
    }

    // Qt Test runs this before each test function and each data row, so the failing replies that
    // noResults installs do not leak into later tests.
    void init() { m_geocoder.setHandler([](const auto &) { return Response::json(eiffel); }); }

    // Coordinates typed (Enter) or nothing, then a name, then the add button.
    void addRules_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("stored");
        // The bucket addRules starts with, followed by the new one. " Tower " must be stored
        // without its spaces, and the altitude in the next row does not show in the subtitle.
        const QStringList tower{"Eiffel@48.858400, 2.294500", "Tower@48.858400, 2.294500"};
        QTest::newRow("coordinates and a name") << "48.8584, 2.2945" << " Tower " << "" << tower;
        QTest::newRow("with altitude") << "48.8584,2.2945,35" << "Tower" << "" << tower;
        // An empty list in the last column stands for "nothing added"; addRules replaces it with
        // the one bucket that was there from the start.
        QTest::newRow("no name") << "48.8584, 2.2945" << "" << "Enter a name" << QStringList{};
        QTest::newRow("no position") << "" << "Tower" << "Search for a location first"
                                     << QStringList{};
        // The longitude is off by 0.00000001, which vanishes at six decimals: 2.29450001 becomes
        // 2.294500. With the same name as well, it counts as the same bucket. The two rows that
        // follow show that a different name or a different place alone is enough to be accepted.
        QTest::newRow("duplicate") << "48.8584, 2.29450001" << "Eiffel" << "Bucket already exists"
                                   << QStringList{"Eiffel@48.858400, 2.294500"};
        QTest::newRow("same name elsewhere") << "48.8584, 2.3" << "Eiffel" << ""
                                             << QStringList{"Eiffel@48.858400, 2.294500",
                                                            "Eiffel@48.858400, 2.300000"};
        QTest::newRow("other name, same place") << "48.8584, 2.2945" << "Tour" << ""
                                                << QStringList{"Eiffel@48.858400, 2.294500",
                                                               "Tour@48.858400, 2.294500"};
        // These rows are refused as soon as Enter is pressed. Besides plain range errors they
        // cover values that parse oddly: 1e400 is beyond the largest double (about 1.8e308), and
        // nan compares false with any limit, so a check written as "below the minimum or above the
        // maximum" would let it through.
        const QString offGlobe = LocationBucketPanel::offGlobeText();
        QTest::newRow("latitude 91") << "91, 0" << "North" << offGlobe << QStringList{};
        QTest::newRow("longitude -180.5") << "0, -180.5" << "West" << offGlobe << QStringList{};
        QTest::newRow("huge exponent") << "1e400, 0" << "Far" << offGlobe << QStringList{};
        QTest::newRow("not a number") << "nan, 0" << "Nowhere" << offGlobe << QStringList{};
        QTest::newRow("infinite") << "0, -inf" << "Nowhere" << offGlobe << QStringList{};
    }

    // Errors can arise at two moments: on Enter, when the coordinates are off the globe, or on
    // adding, when the name or position is missing or the bucket is a duplicate. The test tells
    // them apart by whether the expected error already stands after Enter.
    void addRules()
    {
        QFETCH(QString, search);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QStringList, stored);
        auto b = bound({LocationBucket(QStringLiteral("Eiffel"), GpsLocation(48.8584, 2.2945))});
        // Taken after the panel is built and before anything is typed, because earlier tests have
        // already left requests in the log.
        const qsizetype asked = m_geocoder.requests().size();
        // With an empty search Enter is not pressed at all, so the "no position" row reaches
        // addBucket() with nothing pending.
        if (!search.isEmpty())
            b->type(b->panel.searchField(), search);
        if (!error.isEmpty() && b->panel.errorText() == error) {
            QCOMPARE(b->panel.pendingPosition().has_value(), false); // refused at entry
        } else {
            b->panel.nameField()->setText(name);
            // Called directly instead of through the add action, which is disabled on a fresh
            // panel, so that the missing-position error can be reached.
            b->panel.addBucket();
            QCOMPARE(b->panel.errorText(), error);
        }
        QCOMPARE(m_geocoder.requests().size(), asked); // typed coordinates never search
        // For refused rows the list must be just as it was before, with the starting bucket still
        // in it.
        if (stored.isEmpty())
            stored = QStringList{"Eiffel@48.858400, 2.294500"};
        QCOMPARE(b->stored(), stored);
        if (error.isEmpty()) {
            // A new bucket empties both fields and hides the map.
            QVERIFY(b->panel.searchField()->text().isEmpty());
            QVERIFY(b->panel.nameField()->text().isEmpty());
            QVERIFY(b->panel.mapView()->isHidden());
        }
    }

    // Enter with coordinates: the map and the label show, the name stays empty.
    void typedCoordinatesShowTheMap()
    {
        auto b = bound();
        QVERIFY(!b->panel.addAction()->isEnabled());
        b->type(b->panel.searchField(), QStringLiteral("48.8584, 2.2945"));
        QVERIFY(b->panel.mapView()->isVisible());
        // The height is compared with the panel's own constant, so changing the constant does not
        // break the test.
        QCOMPARE(b->panel.mapView()->height(), LocationBucketPanel::mapHeight);
        QCOMPARE(b->panel.positionLabel()->text(), QStringLiteral("48.858400, 2.294500"));
        QCOMPARE(b->panel.positionLabel()->accessibleName(), b->panel.positionLabel()->text());
        QVERIFY(b->panel.nameField()->text().isEmpty());
        QVERIFY(b->panel.addAction()->isEnabled());
        // Tile numbers follow the usual web map scheme at zoom 12, which has 4096 tiles a side:
        // (2.2945 + 180) / 360 * 4096 = 2074.1 gives column 2074, and latitude 48.8584 falls in
        // row 1409. The order is zoom, column, row.
        QVERIFY(b->panel.mapView()->neededTiles().contains(MapTile{12, 2074, 1409}));
        // Tiles are fetched through the event loop, so the request has to be waited for.
        QTRY_VERIFY(!m_tileServer.requests().isEmpty());
    }

    void addressSearch_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("empty name takes the place's") << "" << "Paris, Île-de-France";
        QTest::newRow("typed name stays") << "Tower" << "Tower";
    }

    // The name is typed before the search starts, so the reply finds it either empty, and fills
    // it, or taken, and leaves it alone.
    void addressSearch()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, expectedName);
        auto b = bound();
        b->panel.nameField()->setText(typedName);
        b->panel.searchField()->setText(QStringLiteral("  Eiffel Tower, Paris "));
        b->panel.searchAction()->trigger();
        // The reply can only arrive once the event loop runs, so the searching state can be
        // checked right after the trigger, before QTRY_VERIFY starts processing events.
        QVERIFY(b->panel.isSearching());
        QCOMPARE(b->panel.searchAction()->text(), QStringLiteral("Searching"));
        QTRY_VERIFY(!b->panel.isSearching());
        QCOMPARE(b->panel.searchAction()->text(), QStringLiteral("Search"));
        QCOMPARE(b->panel.errorText(), QString());
        QCOMPARE(b->panel.positionLabel()->text(), QStringLiteral("48.858400, 2.294500"));
        QVERIFY(b->panel.mapView()->isVisible());
        QCOMPARE(b->panel.nameField()->text(), expectedName);
        // The spaces around the text are trimmed and the rest is percent-encoded: a space becomes
        // %20 and the comma %2C. The text must be the last parameter of the query.
        QVERIFY(m_geocoder.requests().last().target.endsWith("&q=Eiffel%20Tower%2C%20Paris"));
    }

    // The search button sends coordinates to the geocoder as text.
    void searchButtonSendsCoordinates()
    {
        auto b = bound();
        b->panel.searchField()->setText(QStringLiteral("48.8584, 2.2945"));
        b->panel.searchAction()->trigger();
        QTRY_VERIFY(!b->panel.isSearching());
        QVERIFY(m_geocoder.requests().last().target.endsWith("&q=48.8584%2C%202.2945"));
    }

    // Whatever goes wrong, the spinner stops and an earlier position stays; a
    // search that found nothing says so, one that could not be made says that.
    void noResults_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<QString>("error");
        const QString none = QStringLiteral("No results found");
        const QString unreached = QStringLiteral("Could not reach the place search");
        // An empty but well-formed list is an answer, so it gives "No results found". A failed
        // status, a body that is not JSON or a JSON object instead of a list is no answer at all
        // and gives the other message.
        QTest::newRow("nothing found") << Response::json("[]") << none;
        QTest::newRow("server error") << Response::json("{}", 500) << unreached;
        QTest::newRow("not JSON") << Response::json("<html>busy</html>") << unreached;
        QTest::newRow("an error object")
            << Response::json(R"({"error":"Unable to geocode"})") << unreached;
        // The list itself is well formed, but its only place is unusable: latitude 123 lies
        // outside -90 to 90. This counts as nothing found, not as a failed search.
        QTest::newRow("off the globe") << Response::json(R"([{"lat":"123","lon":"2"}])") << none;
        QTest::newRow("latitude not a number")
            << Response::json(R"([{"lat":"north","lon":"2"}])") << none;
        Response dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped << unreached;
    }

    void noResults()
    {
        QFETCH(Response, response);
        QFETCH(QString, error);
        // The response is captured by value because the server calls the handler later, from the
        // event loop.
        m_geocoder.setHandler([response](const auto &) { return response; });
        auto b = bound();
        // Coordinates first, to set a position without a search; the address typed next replaces
        // the text in the same field and starts the search that fails. The label must still show
        // 1, 2 afterwards.
        b->type(b->panel.searchField(), QStringLiteral("1, 2"));
        b->type(b->panel.searchField(), QStringLiteral("Atlantis"));
        QVERIFY(b->panel.isSearching());
        QTRY_VERIFY(!b->panel.isSearching());
        QCOMPARE(b->panel.errorText(), error);
        QCOMPARE(b->panel.positionLabel()->text(), QStringLiteral("1.000000, 2.000000"));
        QVERIFY(b->panel.nameField()->text().isEmpty());
    }

    // The button follows the detail file's position; it fills an empty name with
    // the file's name and moves the map there.
    void fromSelectedFile()
    {
        auto b = bound();
        // One photo with a position, one without and one file that is not a photo. They are all
        // written before list(), so the state's listing includes them.
        const QString photo = b->folder.jpeg(QStringLiteral("IMG_1234.jpg"));
        QVERIFY(FixtureFiles::exiftool(photo, {"-GPSLatitude=35.6586", "-GPSLatitudeRef=N",
                                               "-GPSLongitude=139.7454", "-GPSLongitudeRef=E"}));
        const QString plain = b->folder.jpeg(QStringLiteral("plain.jpg"));
        const QString notes = b->folder.text(QStringLiteral("notes.pdf"));
        b->folder.list();
        QPushButton *button = b->panel.fromFileButton();
        QVERIFY(button->isHidden());

        b->folder.state.setSelectedPaths({photo});
        // The position is read from the file in the background, so the button appears only after a
        // wait. Hiding is checked without one: a new selection must drop the old position at once.
        QTRY_VERIFY(button->isVisible());
        button->click();
        QCOMPARE(b->panel.nameField()->text(), QStringLiteral("IMG_1234.jpg"));
        QCOMPARE(b->panel.positionLabel()->text(), QStringLiteral("35.658600, 139.745400"));
        QVERIFY(b->panel.mapView()->isVisible());

        b->folder.state.setSelectedPaths({notes});
        QVERIFY(button->isHidden());
        b->folder.state.setSelectedPaths({photo});
        QTRY_VERIFY(button->isVisible());
        b->folder.state.setSelectedPaths({plain});
        QVERIFY(button->isHidden());
        // Gives the read of the plain photo time to finish, so that a late result which wrongly
        // brought the button back would be seen.
        QTest::qWait(300);
        QVERIFY(button->isHidden());
    }

    // Two selections in quick succession: the second photo's position stays,
    // whichever read comes back last.
    void quickSelections()
    {
        auto b = bound();
        const QString first = b->folder.jpeg(QStringLiteral("a.jpg"));
        const QString second = b->folder.jpeg(QStringLiteral("b.jpg"));
        QVERIFY(FixtureFiles::exiftool(first, {"-GPSLatitude=10", "-GPSLatitudeRef=N",
                                               "-GPSLongitude=10", "-GPSLongitudeRef=E"}));
        QVERIFY(FixtureFiles::exiftool(second, {"-GPSLatitude=20", "-GPSLatitudeRef=N",
                                                "-GPSLongitude=20", "-GPSLongitudeRef=E"}));
        b->folder.list();
        // Which read ends first can vary between runs, so the pair is selected several times to
        // give the wrong order a chance to turn up.
        for (int round = 0; round < 5; ++round) {
            b->folder.state.setSelectedPaths({first});
            b->folder.state.setSelectedPaths({second});
            QTRY_VERIFY(b->folder.state.detailFileGps().has_value());
            // The first value seen could be followed by a late result for the first photo; the
            // pause lets it arrive before the position is compared.
            QTest::qWait(100);
            QCOMPARE(b->folder.state.detailFileGps()->label(),
                     QStringLiteral("20.000000, 20.000000"));
            QCOMPARE(b->handlers.gpsLoadedPath(), second);
        }
    }

    void sortAndStore()
    {
        auto b = bound({LocationBucket(QStringLiteral("Zurich"), GpsLocation(47.37, 8.54)),
                        LocationBucket(QStringLiteral("amsterdam"), GpsLocation(52.37, 4.9)),
                        LocationBucket(QStringLiteral("Berlin"), GpsLocation(52.52, 13.4))});
        // Sorting ignores case. By plain character codes "amsterdam" would come after "Zurich",
        // since lower-case letters follow the capitals.
        QCOMPARE(b->shown(), (QStringList{"amsterdam", "Berlin", "Zurich"}));
        QCOMPARE(b->panel.sortButton()->toolTip(), QStringLiteral("Sorted ascending"));
        b->panel.sortButton()->click();
        QCOMPARE(b->shown(), (QStringList{"Zurich", "Berlin", "amsterdam"}));
        QCOMPARE(b->panel.sortButton()->toolTip(), QStringLiteral("Sorted descending"));
        QCOMPARE(preferencesService().locationBucketSortAscending(), false);
        // Stored in the order added, whatever is shown.
        QCOMPARE(b->stored().first(), QStringLiteral("Zurich@47.370000, 8.540000"));

        // Index 1 counts in the order shown, Zurich, Berlin, amsterdam, so Berlin is removed,
        // although it was stored last. This catches a removal that applies the tile's index to the
        // stored list.
        b->panel.tiles().at(1)->removeButton()->click();
        QTRY_COMPARE(b->shown(), (QStringList{"Zurich", "amsterdam"}));
        QCOMPARE(b->stored().size(), 2);
        b->panel.sortButton()->click();

        // The first toggle must give true, so the buckets start out hidden. Each toggle is looked
        // up in the preferences straight away, without waiting for a later save.
        b->handlers.toggleLocationBucketsVisible();
        QCOMPARE(preferencesService().locationBucketsVisible(), true);
        b->handlers.toggleLocationBucketsVisible();
        QCOMPARE(preferencesService().locationBucketsVisible(), false);
    }

    void emptyList()
    {
        auto b = bound();
        QVERIFY(b->panel.emptyLabel()->isVisible());
        QCOMPARE(b->panel.emptyLabel()->text(), QStringLiteral("No locations yet"));
    }
};

} // namespace tarvik_tests::location_bucket_panel_test

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
TARVIK_TEST_MAIN(tarvik_tests::location_bucket_panel_test::LocationBucketPanelTest)
#include "location_bucket_panel_test.moc"
