// The "Place from Track" dialog and the folder map over their state objects:
// the selected row and its pin follow each other, a pin dragged onto the track
// shows the new offset in its field, every control has a name, and a pin of the
// folder map selects its photo in the list.

#include "date_flow_fixture.h"
#include "screens/folder_map_state.h"
#include "screens/dialog_prompts.h"
#include "screens/folder_map_window.h"
#include "screens/geotag_state.h"
#include "services/platform/preferences_service.h"
#include "support/fixture_files.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/geotag_dialog.h"
#include "views/track_map_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

namespace tarvik_tests::geotag_dialog_test {

using namespace tarvik;

namespace {

// Photo times are given as seconds after this moment, so 5 * 60 means 10:05 UTC.
constexpr qint64 trackStart = 1562234400; // 2019-07-04 10:00:00 UTC

// One fix a minute from 10:00 to 10:30, each 0.001° further north and 0.002° further east. The
// place for minute m is therefore 48 + 0.001m, 11 + 0.002m: at 10:05 that is 48.005, 11.010.
QByteArray gpx()
{
    QByteArray text = "<gpx version=\"1.1\"><trk><trkseg>\n";
    for (int minute = 0; minute <= 30; ++minute)
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><time>%3</time></trkpt>\n")
                    .arg(48.0 + 0.001 * minute, 0, 'f', 6)
                    .arg(11.0 + 0.002 * minute, 0, 'f', 6)
                    .arg(QDateTime::fromSecsSinceEpoch(trackStart + minute * 60, Qt::UTC)
                             .toString(Qt::ISODate))
                    .toUtf8();
    return text + "</trkseg></trk></gpx>\n";
}

} // namespace

// Uses real windows and synthesized input, and compares the state object with what the widgets
// show after each step.
class GeotagDialogTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_store;

    // Makes a JPEG whose taken time is stored as a wall clock at +02:00 (7200 seconds) together
    // with that offset tag. trackStart + 5 * 60 is written as 12:05:00 and, with the tag, means
    // 10:05 UTC whatever zone the machine is in.
    static QString photo(DateFlowFixture &folder, const QString &name, qint64 utcSeconds)
    {
        const QString made = folder.jpeg(name);
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::OffsetFromUTC, 7200);
        FixtureFiles::exiftool(made, {QStringLiteral("-DateTimeOriginal=")
                                          + wall.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")),
                                      QStringLiteral("-OffsetTimeOriginal=+02:00")});
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends standard paths to test locations, so a run does not touch the settings of the user
        // who starts it.
        QStandardPaths::setTestModeEnabled(true);
        m_store = std::make_shared<MemoryPreferenceStore>();
        QCoro::waitFor(preferencesService().init(m_store));
    }

    void rowsPinsAndDrag()
    {
        DateFlowFixture folder;
        const QString a = photo(folder, QStringLiteral("a.jpg"), trackStart + 5 * 60);
        const QString b = photo(folder, QStringLiteral("b.jpg"), trackStart + 15 * 60);
        FixtureFiles::write(folder.path(QStringLiteral("walk.gpx")), gpx());
        // The items below are copied from the listing, so the photos must be on disk and listed
        // first.
        folder.list();
        QList<FileItem> files{*folder.item(QStringLiteral("a.jpg")), *folder.item(QStringLiteral("b.jpg"))};
        GeotagState state(files, {folder.path(QStringLiteral("walk.gpx"))});
        // Loading is finished before the dialog is built, so the table can be checked right away.
        QVERIFY(QCoro::waitFor(state.load()));

        GeotagDialog dialog(state);
        dialog.resize(900, 500);
        dialog.show();
        // Pixel positions are asked from the map below, so the window must first be on screen at
        // its size.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.table()->rowCount(), 2);
        QCOMPARE(dialog.table()->item(0, 2)->text(), QStringLiteral("48.005000, 11.010000"));
        QCOMPARE(dialog.applyButton()->text(), QStringLiteral("Place 2 photos"));
        QVERIFY(dialog.applyButton()->isEnabled());

        // Row → pin, pin → row.
        dialog.table()->selectRow(1);
        QCOMPARE(state.selectedRow(), 1);
        TrackMapView *map = dialog.map();
        // Kept for the drag further down, whose press has to land on the same pin.
        const QPointF pinA = map->pointOf(*state.pinOf(0));
        QTest::mouseClick(map, Qt::LeftButton, {}, pinA.toPoint());
        QCOMPARE(state.selectedRow(), 0);
        QCOMPARE(dialog.table()->currentRow(), 0);

        // a.jpg's pin dragged to where the track was at 10:07: two minutes later.
        const QPoint target = map->pointOf(GpsLocation(48.007, 11.014)).toPoint();
        // The drag is press, move and release on the map. The move is built by hand so that it
        // reports the left button as held, and sendEvent delivers it before the release is sent.
        QTest::mousePress(map, Qt::LeftButton, {}, pinA.toPoint());
        QMouseEvent move(QEvent::MouseMove, QPointF(target), map->mapToGlobal(QPointF(target)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        QTest::mouseRelease(map, Qt::LeftButton, {}, target);
        // The target was rounded to whole pixels, so the drop need not fall exactly on the 10:07
        // position; up to ten seconds either side of 120 are accepted.
        QVERIFY2(std::llabs(state.options().offsetSeconds - 120) <= 10,
                 qPrintable(QString::number(state.options().offsetSeconds)));
        // Compared with the state's own offset and not with a fixed "+0:02:00", because the
        // dragged value may be off by some seconds.
        QCOMPARE(dialog.offsetField()->text(), GeotagOptions::offsetText(state.options().offsetSeconds));

        // Typing an offset re-plans; nonsense is put back.
        dialog.offsetField()->setText(QStringLiteral("+0:00:00"));
        // setText does not emit editingFinished, so the signal is sent by hand as if the user had
        // left the field. With the offset back at zero, b.jpg at 10:15 sits at 48.015, 11.030.
        Q_EMIT dialog.offsetField()->editingFinished();
        QCOMPARE(dialog.table()->item(1, 2)->text(), QStringLiteral("48.015000, 11.030000"));
        dialog.offsetField()->setText(QStringLiteral("soon"));
        Q_EMIT dialog.offsetField()->editingFinished();
        QCOMPARE(dialog.offsetField()->text(), QStringLiteral("+0:00:00"));
        // Even a gap of zero leaves a.jpg placed, since its time falls exactly on the 10:05 fix.
        dialog.maxGapBox()->setValue(0);
        QCOMPARE(dialog.table()->item(0, 2)->text(), QStringLiteral("48.005000, 11.010000"));

        // Looks at the visible widgets that can take the focus. A caption counts as a name too; a
        // widget without a text property gives an empty string there and so needs an accessible
        // name.
        for (QWidget *control : dialog.findChildren<QWidget *>()) {
            if (!control->isVisible() || !control->focusPolicy())
                continue;
            if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                || qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QTableWidget *>(control)
                || qobject_cast<QComboBox *>(control))
                QVERIFY2(!control->accessibleName().isEmpty()
                             || !control->property("text").toString().isEmpty(),
                         control->metaObject()->className());
        }
        Q_UNUSED(a);
        Q_UNUSED(b);
    }

    void folderMapSelectsTheRow()
    {
        DateFlowFixture folder;
        // This photo gets no position, so the map must show three pins for four files.
        photo(folder, QStringLiteral("a.jpg"), trackStart);
        const QString placed = photo(folder, QStringLiteral("b.jpg"), trackStart);
        QVERIFY(FixtureFiles::exiftool(placed, {"-GPSLatitude=48.1", "-GPSLatitudeRef=N",
                                                "-GPSLongitude=11.2", "-GPSLongitudeRef=E"}));
        // About 11 metres north and 7 metres east of b.jpg, close enough for both pins to fall
        // together once the map is zoomed out.
        const QString near = photo(folder, QStringLiteral("c.jpg"), trackStart);
        QVERIFY(FixtureFiles::exiftool(near, {"-GPSLatitude=48.1001", "-GPSLatitudeRef=N",
                                              "-GPSLongitude=11.2001", "-GPSLongitudeRef=E"}));
        const QString far = photo(folder, QStringLiteral("d.jpg"), trackStart);
        QVERIFY(FixtureFiles::exiftool(far, {"-GPSLatitude=40", "-GPSLatitudeRef=N",
                                             "-GPSLongitude=3", "-GPSLongitudeRef=W"}));
        folder.list();

        FolderMapWindow window(folder.state, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FolderMapState *state = window.state();
        QTRY_VERIFY(!state->isLoading());
        QCOMPARE(state->pins().size(), 3);
        // The two a few metres apart are one cluster at the zoom that shows Spain too.
        const QList<TrackMapView::Cluster> clusters = window.map()->clusters();
        QCOMPARE(clusters.size(), 2);
        const auto crowded = std::find_if(clusters.begin(), clusters.end(),
                                          [](const auto &c) { return c.rows.size() == 2; });
        // Checked before the iterator is used, as there may be no cluster of two.
        QVERIFY(crowded != clusters.end());
        QTest::mouseClick(window.map(), Qt::LeftButton, {}, crowded->centre.toPoint());
        // A click on the cluster selects one photo, the first pin's, and not both of its members.
        QCOMPARE(folder.state.selectedPaths(), QStringList{placed});
        QCOMPARE(state->selectedPin(), 0);
        // Tells the two members apart: b.jpg has latitude 48.1, its neighbour 48.1001.
        QCOMPARE(state->pins()[0].position.latitude(), 48.1);
    }

    // The track files are chosen in a dialog that is opened, not run in a loop of
    // its own: the menu item's action returns at once (a screen reader's press
    // waits for that answer), and the choice arrives when the dialog closes.
    void trackChoiceDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString track = dir.filePath(QStringLiteral("walk.gpx"));
        // A bare root element is enough, since only the chosen path is checked.
        QVERIFY(FixtureFiles::write(track, QByteArray("<gpx/>")));
        QWidget window;
        window.show();
        DialogPrompts prompts(&window, nullptr);
        QCoro::Task<QStringList> choosing = prompts.chooseTrackFiles();
        // The coroutine runs up to its first wait as soon as it is called, so the dialog already
        // exists here while the result is still open.
        QVERIFY(!choosing.isReady());
        auto *dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->selectFile(track);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept(); // as the Open button does
        // Runs the event loop until the waiting coroutine has resumed and returned the choice.
        const QStringList chosen = QCoro::waitFor(std::move(choosing));
        QCOMPARE(chosen, QStringList{track});
    }
};

} // namespace tarvik_tests::geotag_dialog_test

TARVIK_TEST_MAIN(tarvik_tests::geotag_dialog_test::GeotagDialogTest)
#include "geotag_dialog_test.moc"
