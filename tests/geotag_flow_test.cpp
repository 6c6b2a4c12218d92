// "Place from Track…" without widgets: the flow reads the track and the photos,
// the state previews each photo, dragging one photo's pin onto the track sets the
// camera offset for all, and Apply writes the positions as one undo step.

#include "date_flow_fixture.h"
#include "screens/geotag_flow.h"
#include "screens/geotag_state.h"
#include "services/operations/track_matcher.h"
#include "services/platform/preferences_service.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_journal.h"
#include "support/fixture_files.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <qcoro/qcorosignal.h>

namespace tarvik_tests::geotag_flow_test {

using namespace tarvik;

namespace {

// Photo times in these tests are counted in seconds from here.
constexpr qint64 trackStart = 1562234400; // 2019-07-04 10:00:00 UTC

// A fix a minute from 10:00 to 10:30 UTC, heading north-east.
QByteArray gpx()
{
    QByteArray text = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    // The fix at minute m is 48 + 0.001m, 11 + 0.002m, so a time between two fixes has an easily
    // computed place: 20.5 minutes gives 48.0205, 11.041.
    for (int minute = 0; minute <= 30; ++minute)
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><time>%3</time></trkpt>\n")
                    .arg(48.0 + 0.001 * minute, 0, 'f', 6)
                    .arg(11.0 + 0.002 * minute, 0, 'f', 6)
                    .arg(QDateTime::fromSecsSinceEpoch(trackStart + minute * 60, Qt::UTC)
                             .toString(Qt::ISODate))
                    .toUtf8();
    return text + "</trkseg></trk></gpx>\n";
}

// Reads the position back with exiftool instead of the program's own reader. -n prints plain
// numbers and -s3 only the values, one to a line; simplified() turns the line break into a space
// before the split. If either tag is missing there are not two parts, and the result is empty.
std::optional<std::pair<double, double>> gpsOf(const QString &path)
{
    const QStringList parts = QString::fromUtf8(FixtureFiles::exiftoolOutput(
                                  {"-n", "-s3", "-GPSLatitude", "-GPSLongitude", path}))
                                  .simplified()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts[0].toDouble(), parts[1].toDouble()};
}

// The prompts of the screen with the dialog's part played by a function over the state.
class TrackPrompts : public RecordingPrompts
{
public:
    using RecordingPrompts::RecordingPrompts;

    QStringList tracks;
    // Plays the user: it may change the state and returns true for Apply. With no function set,
    // the dialog counts as cancelled.
    std::function<bool(GeotagState &)> answer;
    QList<GeotagState::Row> shownRows;
    QString shownSummary;

    QCoro::Task<QStringList> chooseTrackFiles() override { co_return tracks; }
    // Waits until the state has loaded, lets answer act on it and then keeps copies of the rows
    // and the summary, so tests can inspect them once the flow is over.
    QCoro::Task<bool> confirmGeotag(GeotagState &state) override
    {
        // A loop and not a single wait, because the signal says only that something changed, not
        // that loading is done.
        while (state.isLoading())
            co_await qCoro(&state, &GeotagState::changed);
        const bool apply = answer ? answer(state) : false;
        // Taken after answer has run, so the rows show the plan as the user's last choice left it.
        shownRows = state.rows();
        shownSummary = state.summary();
        co_return apply;
    }
};

} // namespace

class GeotagFlowTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_store;
    // Holds the undo journal for the whole class. Steps of several tests collect in it, so a test
    // has to compare counts before and after its run.
    QTemporaryDir m_journal;

    // Everything one run needs. The order of the members matters: prompts takes the folder's
    // window, and flow takes the folder's state and the prompts, so each must be constructed
    // before the next.
    struct Flow
    {
        DateFlowFixture folder;
        TrackPrompts prompts{&folder.window};
        GeotagFlow flow{folder.state, prompts};

        // Writes the track and makes it the file the user "chooses". Another text can be passed in
        // to try a damaged track.
        explicit Flow(const QByteArray &track = gpx())
        {
            QFile file(folder.path(QStringLiteral("walk.gpx")));
            if (file.open(QIODevice::WriteOnly))
                file.write(track);
            prompts.tracks = {folder.path(QStringLiteral("walk.gpx"))};
        }
        // A photo taken at `utcSeconds` on a camera `slowSeconds` slow, in +02:00.
        QString photo(const QString &name, qint64 utcSeconds, qint64 slowSeconds = 0)
        {
            // A slow camera shows an earlier time: a photo taken at 10:10 UTC with 300 seconds of
            // lag is stored as 12:05:00 at +02:00, which reads as 10:05 UTC.
            const QDateTime wall = QDateTime::fromSecsSinceEpoch(utcSeconds - slowSeconds,
                                                                 Qt::OffsetFromUTC, 7200);
            const QString made = folder.jpeg(name);
            FixtureFiles::exiftool(made, {QStringLiteral("-DateTimeOriginal=")
                                              + wall.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")),
                                          QStringLiteral("-OffsetTimeOriginal=+02:00")});
            return made;
        }
        void run(const QStringList &names)
        {
            // Lists the folder only now, so photos have to be made before run() is called to be
            // part of it.
            folder.list();
            QStringList paths;
            for (const QString &name : names)
                paths.append(folder.path(name));
            // Returns once the whole flow has ended, including the prompt and any writing, so
            // files can be checked straight afterwards.
            QCoro::waitFor(flow.run(paths));
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_store = std::make_shared<MemoryPreferenceStore>();
        QCoro::waitFor(preferencesService().init(m_store));
        // Lets writes be recorded as undo steps in the temporary directory, where the tests can
        // count them.
        JournalStepRecorder::instance().open(m_journal.path());
    }

    void cleanupTestCase() { JournalStepRecorder::instance().open(QString()); }

    // A camera five minutes slow: its photos first fall five minutes early on the
    // track. Dragging the first photo's pin to where the track was when it was
    // really taken makes the offset +0:05:00 for all, and Apply writes the
    // positions the track had at the true times, as one step.
    void pinDragSetsTheOffsetForAll()
    {
        Flow flow;
        flow.photo(QStringLiteral("a.jpg"), trackStart + 10 * 60, 300);
        // Taken at 10:20:30, halfway between two fixes, so its place has to be interpolated.
        flow.photo(QStringLiteral("b.jpg"), trackStart + 20 * 60 + 30, 300);
        flow.photo(QStringLiteral("c.jpg"), trackStart + 3 * 3600, 300); // hours after the track
        // A text file among the selected names, to see that it gets a row of its own and is left
        // alone.
        const QString notes = flow.folder.text(QStringLiteral("notes.txt"));
        Q_UNUSED(notes);
        std::optional<GpsLocation> beforeDrag;
        qint64 offsetAfterDrag = 0;
        // Starts at a value that differs from the expected row, so the check below fails if the
        // answer function did not run.
        int selectedAfter = -2;
        flow.prompts.answer = [&](GeotagState &state) {
            beforeDrag = state.pinOf(0);
            // Selects the other row first, to show that dropping a.jpg's pin does not move the
            // selection.
            state.selectRow(1);
            // Where the track was at 10:10, the true time of a.jpg.
            const bool dropped = state.dropPin(0, GpsLocation(48.010, 11.020));
            // A refused drop is recorded as -1, which cannot be mistaken for the expected 300.
            offsetAfterDrag = dropped ? state.options().offsetSeconds : -1;
            selectedAfter = state.selectedRow();
            return true;
        };
        const size_t stepsBefore = UndoJournal(m_journal.path()).steps().size();
        flow.run({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                  QStringLiteral("notes.txt")});

        QVERIFY(beforeDrag);
        QCOMPARE(beforeDrag->label(), QStringLiteral("48.005000, 11.010000")); // 10:05
        // Exactly 300, because the pin is dropped on an exact track position here and not on a
        // rounded pixel.
        QCOMPARE(offsetAfterDrag, qint64(300));
        QCOMPARE(selectedAfter, 1);
        QCOMPARE(flow.prompts.shownRows.size(), 4);
        QCOMPARE(flow.prompts.shownRows[0].position, QStringLiteral("48.010000, 11.020000"));
        QCOMPARE(flow.prompts.shownRows[0].nearestFix, QStringLiteral("0 s"));
        // With the offset applied b.jpg is at 10:20:30: half a step past 48.020, 11.040.
        QCOMPARE(flow.prompts.shownRows[1].position, QStringLiteral("48.020500, 11.041000"));
        // Its true time is 13:00, two and a half hours after the last fix and so far outside the
        // 30 minute gap.
        QCOMPARE(flow.prompts.shownRows[2].position,
                 QStringLiteral("Left alone: no fix within 30 min"));
        QCOMPARE(flow.prompts.shownRows[3].position,
                 QStringLiteral("Left alone: only JPEG files take GPS data"));
        QVERIFY2(flow.prompts.shownSummary.startsWith(QStringLiteral("2 of 4 photos will be placed, 2 left alone")),
                 qPrintable(flow.prompts.shownSummary));

        const auto a = gpsOf(flow.folder.path(QStringLiteral("a.jpg")));
        const auto b = gpsOf(flow.folder.path(QStringLiteral("b.jpg")));
        QVERIFY(a && b);
        // The file stores the position as rounded fractions, so a tenth of a metre is allowed.
        QVERIFY(TrackMatcher::distanceMetres(a->first, a->second, 48.010, 11.020) < 0.1);
        QVERIFY(TrackMatcher::distanceMetres(b->first, b->second, 48.0205, 11.041) < 0.1);
        QVERIFY(!gpsOf(flow.folder.path(QStringLiteral("c.jpg"))));
        // Messages must go through the prompts given to the flow; those of the folder fixture stay
        // silent.
        QCOMPARE(flow.folder.prompts.notifications, QStringList());
        QCOMPARE(flow.prompts.notifications,
                 QStringList{QStringLiteral("Placed 2 photos from the track, 2 left alone")});
        const std::vector<JournalStep> steps = UndoJournal(m_journal.path()).steps();
        // Both photos share one step, so a single undo takes back the whole placement.
        QCOMPARE(steps.size(), stepsBefore + 1);
        QCOMPARE(steps.back().name, QStringLiteral("Place from Track 2 files"));
    }

    // A broken track is said in the dialog and nothing is written, even when
    // the user presses Apply; cancelling writes nothing either.
    void brokenTrackAndCancel()
    {
        // The text ends in the middle of a tag, so the parser fails on the first line.
        Flow broken(QByteArray("<gpx><trk><trkseg><trkpt lat=\"48\""));
        const QString photo = broken.photo(QStringLiteral("a.jpg"), trackStart + 60);
        const QByteArray before = FixtureFiles::read(photo);
        // Presses Apply exactly when the state says it cannot be applied, to show that the flow
        // itself then writes nothing.
        broken.prompts.answer = [](GeotagState &state) { return !state.canApply(); };
        broken.run({QStringLiteral("a.jpg")});
        QVERIFY2(broken.prompts.shownSummary.startsWith(QStringLiteral("walk.gpx: not valid XML at line 1")),
                 qPrintable(broken.prompts.shownSummary));
        // Compares the whole file byte for byte, so a rewrite that leaves the position out would
        // be noticed as well.
        QCOMPARE(FixtureFiles::read(photo), before);

        Flow cancelled;
        const QString other = cancelled.photo(QStringLiteral("a.jpg"), trackStart + 60);
        const QByteArray otherBefore = FixtureFiles::read(other);
        cancelled.prompts.answer = [](GeotagState &) { return false; };
        cancelled.run({QStringLiteral("a.jpg")});
        QCOMPARE(cancelled.prompts.shownRows.size(), 1);
        // The photo could have been placed, so the unchanged file below is due to the cancel and
        // not to a failed match.
        QVERIFY(cancelled.prompts.shownRows[0].places);
        QCOMPARE(FixtureFiles::read(other), otherBefore);
    }

    // The choices re-plan at once: replace, max gap, the zone of a photo without
    // an offset tag.
    void choicesReplan()
    {
        Flow flow;
        // Already has a position, 1, 1, although its time of 10:01 would match the track.
        const QString withGps = flow.photo(QStringLiteral("a.jpg"), trackStart + 60);
        QVERIFY(FixtureFiles::exiftool(withGps, {"-GPSLatitude=1", "-GPSLatitudeRef=N",
                                                 "-GPSLongitude=1", "-GPSLongitudeRef=E"}));
        // Has no offset tag, so its instant depends on the chosen zone. In Tokyo, nine hours
        // ahead, 19:15:30 is 10:15:30 UTC, which gives 48.0155, 11.031.
        const QString noZone = flow.folder.jpeg(QStringLiteral("b.jpg"), QStringLiteral("2019:07:04 19:15:30"));
        Q_UNUSED(noZone);
        QList<QStringList> seen;
        flow.prompts.answer = [&](GeotagState &state) {
            // Copies the position texts of the rows as they are now. It is called after each
            // change without waiting, so a plan that was updated later would show up as an old
            // text.
            const auto positions = [&] {
                QStringList list;
                for (const GeotagState::Row &row : state.rows())
                    list << row.position;
                seen << list;
            };
            positions();
            state.setReplace(true);
            state.setZone(*ZoneChoice::parse(QStringLiteral("Asia/Tokyo"))); // 10:15 UTC
            positions();
            state.setMaxGapMinutes(0);
            positions();
            return false;
        };
        flow.run({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QCOMPARE(seen.size(), 3);
        // Only a.jpg is compared here: no zone has been set yet, so where b.jpg falls is not fixed
        // by the test.
        QCOMPARE(seen[0][0], QStringLiteral("Keeps 1.000000, 1.000000"));
        QCOMPARE(seen[1], (QStringList{"48.001000, 11.002000", "48.015500, 11.031000"}));
        // b.jpg lies 30 seconds from the nearest fix, which a gap of zero no longer allows.
        QCOMPARE(seen[2][1], QStringLiteral("Left alone: no fix within 0 s"));
    }
};

} // namespace tarvik_tests::geotag_flow_test

TARVIK_TEST_MAIN(tarvik_tests::geotag_flow_test::GeotagFlowTest)
#include "geotag_flow_test.moc"
