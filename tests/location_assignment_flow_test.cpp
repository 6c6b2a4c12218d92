// A location bucket applied to files: the "Apply Location" confirmation's lines,
// one notification for the files that cannot take a position, the position in
// the files as exiftool reads it, and the whole road from a bucket dropped on a
// row of the real screen to the detail panel showing the new place.

#include "date_flow_fixture.h"
#include "screens/home_screen.h"
#include "screens/location_assignment_flow.h"
#include "screens/location_handlers.h"
#include "services/platform/preferences_service.h"
#include "support/fixture_files.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/detail_row.h"
#include "views/file_detail_panel.h"
#include "views/file_list.h"
#include "views/file_table_view.h"
#include "views/location_assignment_confirm_dialog.h"
#include "views/location_bucket_mime.h"
#include "views/map_view.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace tarvik_tests::location_assignment_flow_test {

using namespace tarvik;

namespace {

// Lies north and east, so both numbers are positive, unlike the position giveGps() writes.
const LocationBucket tower(QStringLiteral("Eiffel Tower"), GpsLocation(48.8584, 2.2945));

// What the dialog showed, and the answer it was given.
struct Shown
{
    // A count and not a flag, so a test can tell no question, a single one and one for each file
    // apart.
    int asked = 0;
    QString warning;
    QString summary;
    QString apply;
    QString position;
    QStringList files;
};

// With -n exiftool prints signed decimal numbers, and with -s3 only the values. simplified() joins
// the two lines with a space, as in "48.8584 2.2945"; south and west come out negative.
QString gpsOf(const QString &path)
{
    return QString::fromUtf8(FixtureFiles::exiftoolOutput(
                                 {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", path}))
        .simplified();
}

} // namespace

// Most tests call the handlers directly through Flow, without a window; the last one goes through
// the real screen. Both read the process-wide preferences, which initTestCase() sets up once on a
// store in memory.
class LocationAssignmentFlowTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_store;

    // The flow over a folder; the real dialog is built and read, then answered.
    struct Flow
    {
        // Must stay ahead of the handlers: members are built in the order of their declaration,
        // and the handlers are given this folder's state and prompts.
        DateFlowFixture folder;
        LocationHandlers handlers{folder.state, folder.prompts};
        Shown shown;
        bool answer = true;
        // Runs once the dialog has been read and before the answer is given, for a test that
        // changes the disk between the question and the writing.
        std::function<void()> beforeAnswer;
        Flow()
        {
            // The asker captures `this`, so a Flow must stay where it was built and must outlive
            // any question asked through it.
            folder.prompts.setLocationAssignmentAsker(
                [this](LocationBucket bucket,
                       QList<LocationSyncPreview> previews) -> QCoro::Task<bool> {
                    // The dialog is built with the real previews but never shown or executed, so
                    // its texts can be read without clicking anything.
                    LocationAssignmentConfirmDialog dialog(bucket, previews);
                    ++shown.asked;
                    shown.warning = dialog.warningText();
                    shown.summary = dialog.summaryText();
                    shown.apply = dialog.applyButton()->text();
                    shown.position = dialog.positionText();
                    for (int i = 0; i < dialog.list()->count(); ++i)
                        shown.files.append(dialog.list()->item(i)->text());
                    // Calling an empty std::function throws, and most tests set no hook.
                    if (beforeAnswer)
                        beforeAnswer();
                    co_return answer;
                });
        }
        void run(const QStringList &names)
        {
            QStringList paths;
            for (const QString &name : names)
                paths.append(folder.path(name));
            // Waits for the whole assignment, writing included, so the files can be checked as
            // soon as run() returns.
            QCoro::waitFor(handlers.onLocationAssignment(tower, paths));
        }
    };

    // Writes 1° south and 1° west, which gpsOf() reads as "-1 -1". EXIF keeps the hemisphere in
    // tags apart from the number, so an overwrite that forgot them would leave the new position
    // with the wrong signs.
    static void giveGps(const QString &path)
    {
        QVERIFY(FixtureFiles::exiftool(path, {"-GPSLatitude=1", "-GPSLatitudeRef=S",
                                              "-GPSLongitude=1", "-GPSLongitudeRef=W"}));
    }

private Q_SLOTS:
    // Test mode keeps the standard paths away from the user's own settings. The preferences must
    // be ready before the first flow reads them.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_store = std::make_shared<MemoryPreferenceStore>();
        QCoro::waitFor(preferencesService().init(m_store));
    }

    // The warning counts only the files that have a position and is empty when there are none; the
    // summary counts them all. The rows cover the singular and plural of both lines, so 3 with and
    // 1 without give "3 files" in one and "4 files" in the other.
    void dialogLines_data()
    {
        QTest::addColumn<int>("withGps");
        QTest::addColumn<int>("withoutGps");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("summary");
        QTest::newRow("one with a position") << 1 << 0
                                             << "1 file already has GPS data (will be overwritten)"
                                             << "1 file will receive GPS coordinates:";
        QTest::newRow("two, one with a position")
            << 1 << 1 << "1 file already has GPS data (will be overwritten)"
            << "2 files will receive GPS coordinates:";
        QTest::newRow("three with positions")
            << 3 << 1 << "3 files already have GPS data (will be overwritten)"
            << "4 files will receive GPS coordinates:";
        QTest::newRow("none with a position") << 0 << 1 << ""
                                              << "1 file will receive GPS coordinates:";
    }

    void dialogLines()
    {
        QFETCH(int, withGps);
        QFETCH(int, withoutGps);
        Flow flow;
        flow.answer = false;
        QStringList names;
        // The files with a position come first, so the first name is one that would be overwritten
        // whenever the row has any.
        for (int i = 0; i < withGps + withoutGps; ++i) {
            names.append(QStringLiteral("photo%1.jpg").arg(i));
            const QString made = flow.folder.jpeg(names.last());
            if (i < withGps)
                giveGps(made);
        }
        // Listed only after the files are complete, so the listing does not start from an earlier
        // state of them.
        flow.folder.list();
        const QString before = gpsOf(flow.folder.path(names.first()));
        flow.run(names);
        QCOMPARE(flow.shown.asked, 1);
        QTEST(flow.shown.warning, "warning");
        QTEST(flow.shown.summary, "summary");
        QCOMPARE(flow.shown.apply, QStringLiteral("Apply (%1)").arg(names.size()));
        // 0.8584° is 51.504′, and 0.504′ is 30.2″; likewise 0.2945° is 17.67′, and 0.67′ is 40.2″.
        QCOMPARE(flow.shown.position, QStringLiteral("48°51′30.2″N, 2°17′40.2″E"));
        QCOMPARE(flow.shown.files, names);
        // Cancelled: nothing changed.
        QCOMPARE(gpsOf(flow.folder.path(names.first())), before);
        QVERIFY(flow.folder.notifications().isEmpty());
    }

    // Every file of the set is tried; the failures make one notification with the
    // first of them, and the JPEG gets the place.
    void mixedSet_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("notification");
        const QString jpegOnly = QStringLiteral(": GPS can only be written to JPEG files");
        QTest::newRow("a PNG") << "b.png" << "1 error: b.png" + jpegOnly;
        QTest::newRow("a HEIC") << "b.heic" << "1 error: b.heic" + jpegOnly;
        // The name passes for a JPEG and the content does not, so the failure comes from elsewhere
        // than in the rows above. Only the start of the message is fixed, as its reason is left
        // open.
        QTest::newRow("a text named .jpg") << "b.jpg" << "1 error: b.jpg: ";
        QTest::newRow("vanished before the apply") << "gone.jpg" << "1 error: ";
    }

    void mixedSet()
    {
        QFETCH(QString, other);
        QFETCH(QString, notification);
        Flow flow;
        const QString jpeg = flow.folder.jpeg(QStringLiteral("a.jpg"));
        const QString otherPath = flow.folder.path(other);
        if (other.endsWith(QLatin1String(".png")))
            FixtureFiles::makePng(flow.folder.dir.path(), other, {8, 8}, Qt::red);
        else if (other == QLatin1String("gone.jpg"))
            flow.folder.jpeg(other);
        else
            flow.folder.text(other);
        flow.folder.list();
        // The file is still there when it is listed and shown in the dialog, and gone when its
        // turn to be written comes.
        if (other == QLatin1String("gone.jpg"))
            flow.beforeAnswer = [otherPath] { QFile::remove(otherPath); };
        const int revision = flow.folder.state.previewRevision();

        // The failing file goes first, so the position found in a.jpg proves that the loop carried
        // on after the error.
        flow.run({otherPath.section(QLatin1Char('/'), -1), QStringLiteral("a.jpg")});
        QCOMPARE(flow.shown.files.size(), 2);
        QCOMPARE(flow.folder.notifications().size(), 1);
        QVERIFY2(flow.folder.notifications().first().startsWith(notification),
                 qPrintable(flow.folder.notifications().first()));
        QCOMPARE(flow.folder.durations().first(), 10000);
        QCOMPARE(gpsOf(jpeg), QStringLiteral("48.8584 2.2945"));
        // Goes up once for the whole set, not once for each file.
        QCOMPARE(flow.folder.state.previewRevision(), revision + 1);
        QCOMPARE(flow.folder.listings, 1); // not re-listed
    }

    // A stored bucket may hold any numbers; none off the globe reaches a file.
    void offGlobeBucketWritesNothing()
    {
        Flow flow;
        const QString jpeg = flow.folder.jpeg(QStringLiteral("a.jpg"));
        // With a position already in the file, the last check can show that it was neither
        // replaced nor removed.
        giveGps(jpeg);
        flow.folder.list();
        // Latitude ends at 90 and longitude at 180, so both numbers are out of range.
        const LocationBucket far(QStringLiteral("Far"), GpsLocation(123, 456));
        QCoro::waitFor(flow.handlers.onLocationAssignment(far, {jpeg}));
        QCOMPARE(flow.folder.notifications().size(), 1);
        QVERIFY(flow.folder.notifications().first().startsWith(u"1 error: a.jpg: "));
        QCOMPARE(gpsOf(jpeg), QStringLiteral("-1 -1"));
    }

    void foldersOnlyAskNothing()
    {
        Flow flow;
        // The folder is named like a photo, so the extension alone cannot be what keeps it out.
        QVERIFY(QDir(flow.folder.dir.path()).mkdir(QStringLiteral("album.jpg")));
        flow.folder.list();
        flow.run({QStringLiteral("album.jpg")});
        QCOMPARE(flow.shown.asked, 0);
        QVERIFY(flow.folder.notifications().isEmpty());
    }

    // The preference keeps the modified time; without it the write's time stays.
    void modifiedTimeKept_data()
    {
        QTest::addColumn<bool>("preserve");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    void modifiedTimeKept()
    {
        QFETCH(bool, preserve);
        preferencesService().setLocationPreserveModified(preserve);
        Flow flow;
        const QString jpeg = flow.folder.jpeg(QStringLiteral("a.jpg"));
        // Three years back, so the time of the write cannot be mistaken for the old one.
        const QDateTime old = QDateTime::currentDateTime().addYears(-3);
        QVERIFY(DateFlowFixture::setDates(jpeg, old, old));
        flow.folder.list();
        flow.run({QStringLiteral("a.jpg")});
        // Set back before the checks, because a failing one leaves the function at once and the
        // preference would stay changed for the tests that follow.
        preferencesService().setLocationPreserveModified(true);
        QCOMPARE(gpsOf(jpeg), QStringLiteral("48.8584 2.2945"));
        const QDateTime modified = QFileInfo(jpeg).lastModified();
        // Compared in whole seconds, which leaves finer rounding out of the result; the times must
        // be equal exactly when the preference is on.
        QCOMPARE(modified.toSecsSinceEpoch() == old.toSecsSinceEpoch(), preserve);
    }

    // The whole road on the real screen: a bucket dropped on a selected row, the
    // confirmation, and the detail panel showing the new place with its map.
    void dropOnRowUpdatesDetailPanel()
    {
        // Declared before the screen so that it is destroyed after it.
        HostFixture channel;
        QTemporaryDir dir;
        const QString first = FixtureFiles::makeJpeg(dir.path(), QStringLiteral("a.jpg"));
        const QString second = FixtureFiles::makeJpeg(dir.path(), QStringLiteral("b.jpg"));
        giveGps(second);
        HomeScreen screen;
        screen.resize(1000, 700);
        screen.show();
        int asked = 0;
        screen.prompts()->setLocationAssignmentAsker(
            [&asked](LocationBucket, QList<LocationSyncPreview> previews) -> QCoro::Task<bool> {
                asked = int(previews.size());
                co_return true;
            });
        QCoro::waitFor(screen.state()->navigateTo(dir.path()));
        screen.state()->setSelectedPaths({first, second});
        DetailRow *location = nullptr;
        for (DetailRow *row : screen.detailPanel()->findChildren<DetailRow *>())
            if (row->label() == QLatin1String("Location"))
                location = row;
        QVERIFY(location);
        // The panel fills in the position later, from the event loop, so the check is repeated
        // until it matches. Only b.jpg has a position, and it is shown for the selection of both.
        // This also makes sure the old place was on display before the drop.
        QTRY_COMPARE(location->valueLabel()->text(), QStringLiteral("1°00′0.0″S, 1°00′0.0″W"));

        FileList *list = screen.fileList();
        int row = 0;
        // The row is looked up by path, so the test does not depend on the sort order. The loop
        // relies on the file being listed.
        while (list->model()->sortedItems().at(row).path() != second)
            ++row;
        std::unique_ptr<QMimeData> mime(LocationBucketMime::encode(tower));
        QCOMPARE(list->table()->dropHoverFor(row, mime.get()), FileListModel::LocationBucketHover);
        list->table()->dropOnRow(row, mime.get());
        // The drop hits one row, but that row is part of the selection, so the question covers
        // both files.
        QTRY_COMPARE(asked, 2);
        QTRY_COMPARE(location->valueLabel()->text(), tower.location().dmsLabel());
        // a.jpg was not under the drop and had no position before, so it can only have received
        // this one through the selection.
        QCOMPARE(gpsOf(first), QStringLiteral("48.8584 2.2945"));
        MapView *map = screen.detailPanel()->mapView();
        QTRY_VERIFY(map->isVisible());
        // Read only after the map has become visible, as the position is dereferenced here.
        QCOMPARE(map->position()->label(), tower.location().label());
        QTRY_COMPARE(screen.state()->detailFileGps()->label(), tower.location().label());
    }
};

} // namespace tarvik_tests::location_assignment_flow_test

TARVIK_TEST_MAIN(tarvik_tests::location_assignment_flow_test::LocationAssignmentFlowTest)
#include "location_assignment_flow_test.moc"
