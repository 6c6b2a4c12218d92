// Where a track puts an instant: interpolation, the ends, gaps, and the point of
// the track nearest a place (what dragging a pin onto the track asks).
#include "services/operations/track_builder.h"
#include "services/operations/track_matcher.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QTest>

#include <limits>

namespace tarvik_tests::track_matcher_test {

using namespace tarvik;

namespace {

constexpr qint64 start = 1562234400000; // 2019-07-04 10:00:00 UTC
// Being qint64, products such as 10 * minute stay qint64 too, as QTest needs the streamed value to
// have the column's own type. That is also why 2.5 * minute, a double, is cast in the rows below.
constexpr qint64 minute = 60 * 1000;

// A NaN altitude stands for none, which is what the default gives; match() expects such a fix to
// leave the interpolated position without an altitude.
TrackFix fix(double lat, double lon, qint64 msecs, double alt = std::nan(""))
{
    TrackFix f;
    f.latitude = lat;
    f.longitude = lon;
    f.altitude = alt;
    f.msecs = msecs;
    return f;
}

// Fixes at 10:00, 10:10 (with altitudes), 10:20 without altitude, then a gap of
// an hour to 11:20, and one across the date line at 12:00 and 12:10.
Track sample()
{
    // By default the matcher interpolates across at most 30 minutes, so the steps of 10 minutes
    // work, while the hour after 10:20 and the 40 minutes from 11:20 to 12:00 do not. The expected
    // values in match_data() and nearestTime_data() are worked out from these fixes and have to
    // change with them.
    TrackBuilder builder;
    builder.add(fix(48.0, 11.0, start, 500));
    builder.add(fix(48.1, 11.2, start + 10 * minute, 600));
    builder.add(fix(48.2, 11.4, start + 20 * minute));
    builder.add(fix(49.0, 12.0, start + 80 * minute));
    builder.add(fix(-17.0, 179.9, start + 120 * minute));
    builder.add(fix(-17.0, -179.9, start + 130 * minute));
    return builder.finish();
}

} // namespace

// QTest runs a private slot as a test, once for each row its _data slot makes if it has one. The
// class has no fields; a test that needs a track builds its own.
class TrackMatcherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("altitude"); // NaN: none
        QTest::addColumn<qint64>("nearest");
        QTest::addColumn<QString>("reason");
        const double none = std::nan("");
        QTest::newRow("on a fix") << start + 10 * minute << true << 48.1 << 11.2 << 600.0 << 0ll << "";
        // 2.5 of 10 minutes is a quarter of the way: 48.0 + 0.25 * 0.1 = 48.025, 11.0 + 0.25 * 0.2
        // = 11.05 and 500 + 0.25 * 100 = 525.
        QTest::newRow("a quarter between") << start + qint64(2.5 * minute) << true << 48.025 << 11.05
                                           << 525.0 << qint64(2.5 * minute) << "";
        QTest::newRow("altitude only when both have one")
            << start + 15 * minute << true << 48.15 << 11.3 << none << 5 * minute << "";
        // With no earlier fix to interpolate from, the first fix's position and altitude are taken
        // unchanged, as it is less than 30 minutes away.
        QTest::newRow("before the start, within the gap")
            << start - 29 * minute << true << 48.0 << 11.0 << 500.0 << 29 * minute << "";
        QTest::newRow("before the start, beyond")
            << start - 31 * minute << false << 0.0 << 0.0 << none << 31 * minute
            << "no fix within 30 min";
        // The length of the gap decides, not the distance to a fix: the photo is only 10 minutes
        // after 10:20 but is refused, because the next fix comes 60 minutes after that one. The
        // distance to the nearest fix is reported all the same.
        QTest::newRow("in the gap, near its start")
            << start + 30 * minute << false << 0.0 << 0.0 << none << 10 * minute
            << "in a gap of 1 h in the track (more than 30 min)";
        QTest::newRow("in the gap, far from both")
            << start + 51 * minute << false << 0.0 << 0.0 << none << 29 * minute
            << "in a gap of 1 h in the track (more than 30 min)";
        // Halfway from 179.9 to -179.9 the short way round is 180; a plain average would give 0.
        QTest::newRow("across the date line")
            << start + 125 * minute << true << -17.0 << 180.0 << none << 5 * minute << "";
        // Exactly 30 minutes after the last fix still matches, so the limit is inclusive; one
        // minute more, in the next row, does not.
        QTest::newRow("after the end, within") << start + 160 * minute << true << -17.0 << -179.9
                                               << none << 30 * minute << "";
        QTest::newRow("after the end, beyond")
            << start + 161 * minute << false << 0.0 << 0.0 << none << 31 * minute
            << "no fix within 30 min";
    }

    void match()
    {
        QFETCH(qint64, at);
        QFETCH(bool, matched);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, altitude);
        QFETCH(qint64, nearest);
        QFETCH(QString, reason);
        const Track track = sample();
        const TrackMatch result = TrackMatcher(track).match(at);
        QCOMPARE(result.matched(), matched);
        QCOMPARE(result.reason, reason);
        // No row expects -1, so a missing distance fails, for refused matches as well.
        QCOMPARE(result.toNearestFixMs.value_or(-1), nearest);
        if (!matched)
            return;
        QVERIFY2(std::fabs(result.position->latitude() - latitude) < 1e-9,
                 qPrintable(QString::number(result.position->latitude(), 'f', 9)));
        // Signs are dropped because 180 and -180 are the same meridian and either may come out of
        // the interpolation.
        QVERIFY2(std::fabs(std::fabs(result.position->longitude()) - std::fabs(longitude)) < 1e-9,
                 qPrintable(QString::number(result.position->longitude(), 'f', 9)));
        if (std::isnan(altitude))
            QVERIFY(!result.position->altitude());
        else
            QCOMPARE(result.position->altitude().value_or(-1), altitude);
    }

    // A smaller max gap turns interpolation into refusal; an empty track says so.
    void maxGapAndEmptyTrack()
    {
        const Track track = sample();
        // The photo is 5 minutes from both neighbours, within the limit, but the 10 minutes
        // between them exceed it.
        const TrackMatch tight = TrackMatcher(track, 5 * minute).match(start + 5 * minute);
        QVERIFY(!tight.matched());
        QCOMPARE(tight.reason, QStringLiteral("in a gap of 10 min in the track (more than 5 min)"));
        const Track empty;
        QCOMPARE(TrackMatcher(empty).match(start).reason, QStringLiteral("the track has no times"));
        QVERIFY(!TrackMatcher(empty).nearestTime(48, 11));
    }

    // Times a broken or hostile log can hold: spans between them overflow 64
    // bits. No photo is placed from them, whatever the max gap.
    void extremeTimesPlaceNothing_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        QTest::newRow("±9.22e18 around the photo") << QList<qint64>{-most, most};
        QTest::newRow("±5e18 around the photo") << QList<qint64>{-5000000000000000000, 5000000000000000000};
        QTest::newRow("one fix at -9.22e18") << QList<qint64>{-most};
        QTest::newRow("one fix at +9.22e18") << QList<qint64>{most};
        // These two are 1 ms apart, so here it is the distance to the photo that overflows: start
        // + most is beyond qint64.
        QTest::newRow("both far before") << QList<qint64>{-most, -most + 1};
    }

    void extremeTimesPlaceNothing()
    {
        QFETCH(QList<qint64>, times);
        std::vector<TrackFix> fixes;
        for (const qint64 t : times)
            fixes.push_back(fix(48.85, 2.29, t));
        // Built directly, since TrackBuilder drops such fixes, as the second half of the test
        // shows.
        const Track direct(fixes, {}, {});
        // Photos after, at and before the epoch: the distance to -most overflows for start, the
        // one to +most for -start.
        for (const qint64 photo : {start, qint64(0), -start}) {
            const TrackMatch result = TrackMatcher(direct).match(photo);
            QVERIFY2(!result.matched(), qPrintable(result.position ? result.position->label()
                                                                  : QString()));
            // A missing distance counts as 0 and one that wrapped to a negative number is below
            // the limit, so both fail.
            QVERIFY(result.toNearestFixMs.value_or(0) > TrackMatcher::defaultMaxGapMs);
        }
        QVERIFY(TrackMatcher(direct).nearestTime(48.85, 2.29));

        // Read from a log, such fixes are dropped and counted; the sound ones
        // still place photos.
        TrackBuilder builder;
        for (const qint64 t : times)
            builder.add(fix(10.0, 20.0, t));
        builder.add(fix(48.0, 11.0, start));
        builder.add(fix(48.1, 11.2, start + 10 * minute));
        const Track read = builder.finish();
        QCOMPARE(read.dropped().outOfYears, times.size());
        QCOMPARE(qsizetype(read.timedFixes().size()), 2);
        QVERIFY(read.summary().contains(QStringLiteral("%1 dated outside 1900–2200 dropped")
                                            .arg(times.size())));
        const TrackMatch placed = TrackMatcher(read).match(start + 5 * minute);
        QVERIFY(placed.matched());
        QVERIFY(std::fabs(placed.position->latitude() - 48.05) < 1e-9);
    }

    // The edges of the years a fix may have are kept.
    void yearsOfFixes()
    {
        TrackBuilder builder;
        // Both bounds belong to the range: of the four fixes the outer two are dropped, leaving
        // the bounds themselves at front() and back().
        for (const qint64 t : {Track::earliestMs - 1, Track::earliestMs, Track::latestMs,
                               Track::latestMs + 1})
            builder.add(fix(10.0, 20.0, t));
        const Track track = builder.finish();
        QCOMPARE(track.dropped().outOfYears, 2);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(track.timedFixes().front().msecs, Qt::UTC),
                 QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(track.timedFixes().back().msecs, Qt::UTC),
                 QDateTime(QDate(2200, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    }

    // The point beside the piece projects to about its middle, 10:15, from roughly 1.3 km away.
    // The point in the gap is some 13 km from the fix at 10:20; a line drawn on to 11:20 would put
    // it about 8 minutes later and fail.
    void nearestTime_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<double>("maxMetres");
        QTest::newRow("on a fix") << 48.1 << 11.2 << start + 10 * minute << 1.0;
        QTest::newRow("halfway along a piece") << 48.05 << 11.1 << start + 5 * minute << 1.0;
        // Beside the line: the foot of the perpendicular, some hundreds of metres off.
        QTest::newRow("beside a piece") << 48.16 << 11.29 << start + 15 * minute << 2000.0;
        // Over the gap there is no line: the nearer end.
        QTest::newRow("in the gap") << 48.3 << 11.5 << start + 20 * minute << 15000.0;
    }

    void nearestTime()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(qint64, msecs);
        QFETCH(double, maxMetres);
        const Track track = sample();
        const std::optional<TrackMatcher::Nearest> nearest =
            TrackMatcher(track).nearestTime(latitude, longitude);
        QVERIFY(nearest);
        // 20 s is a thirtieth of a 10 minute piece, which leaves room for how the point is
        // projected. The message gives seconds since start.
        QVERIFY2(std::llabs(nearest->msecs - msecs) < 20 * 1000,
                 qPrintable(QString::number((nearest->msecs - start) / 1000.0)));
        QVERIFY2(nearest->metres <= maxMetres, qPrintable(QString::number(nearest->metres)));
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 45000ll << "45 s";
        QTest::newRow("minutes and seconds") << 125000ll << "2 min 5 s";
        QTest::newRow("minutes") << 30 * minute << "30 min";
        QTest::newRow("hours") << 65 * minute << "1 h 5 min";
        QTest::newRow("days") << 72 * 60 * minute << "3 days";
        // The sign is dropped, so the text gives a length and not a direction.
        QTest::newRow("negative") << -30 * minute << "30 min";
    }

    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(TrackMatcher::durationText(ms), text);
    }
};

} // namespace tarvik_tests::track_matcher_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::track_matcher_test::TrackMatcherTest)
#include "track_matcher_test.moc"
