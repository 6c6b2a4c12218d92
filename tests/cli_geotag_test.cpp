// tarvik-cli geotag end to end: photos placed from a GPX track where exiftool's
// -geotag places them, the camera offset, gaps and the track's ends, photos that
// already have a position, a broken track, and one undo step. Runs in
// Europe/Berlin (UTC+02:00 in July), the photos' clock without an offset tag.
#include "services/operations/track_matcher.h"
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <ctime>

namespace tarvik_tests::cli_geotag_test {

using namespace tarvik;

namespace {

// What one run of the program left, with its output decoded from UTF-8 so that tests can compare
// it with string literals.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

constexpr qint64 trackStart = 1562234400; // 2019-07-04 10:00:00 UTC, 12:00 in Berlin

// A wandering walk: a fix a minute from 10:00 to 11:00 UTC, silence until 12:30,
// then fixes to 12:40.
QByteArray gpx()
{
    // Not a raw string: moc loses its place in one that holds "?>".
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    // Appends the fix for one minute after trackStart. Minute 0 gives exactly 48.0, 11.0, which
    // offsetMovesTheCaptureTimes expects in the output; the sine and cosine bend the path, so
    // neighbouring fixes do not lie on one straight line.
    const auto point = [&](int minute) {
        const double lat = 48.0 + 0.0011 * minute + 0.0004 * std::sin(minute / 3.0);
        const double lon = 11.0 + 0.0017 * minute * std::cos(minute / 11.0);
        // Qt::ISODate writes a UTC time with a trailing Z, as in 2019-07-04T10:00:00Z, so the
        // track's times do not depend on the Berlin zone set for the tests.
        const QDateTime time = QDateTime::fromSecsSinceEpoch(trackStart + minute * 60, Qt::UTC);
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>\n")
                    .arg(lat, 0, 'f', 7)
                    .arg(lon, 0, 'f', 7)
                    .arg(500 + minute)
                    .arg(time.toString(Qt::ISODate))
                    .toUtf8();
    };
    // Both ends are included: 61 fixes here and 11 in the next loop make the 72 that
    // placesWhereExiftoolDoes expects in the "Track:" line.
    for (int minute = 0; minute <= 60; ++minute)
        point(minute);
    for (int minute = 150; minute <= 160; ++minute)
        point(minute);
    return text + "</trkseg></trk></gpx>\n";
}

// Photos by their Berlin wall-clock capture time, and whether the track places them.
const QList<std::tuple<const char *, const char *, bool>> &photos()
{
    // In UTC these are two hours earlier. before_start is 09:45, 15 min before the first fix, and
    // after_end is 12:45, 5 min after the last, both within the 30 min limit. far_in_the_gap is
    // 11:50, 50 min after one fix and 40 min before the next; too_early is 09:20, 40 min before
    // the track. Six entries are true and three false, and the expected summary line counts on
    // that.
    static const QList<std::tuple<const char *, const char *, bool>> list = {
        {"on_a_fix.jpg", "2019:07:04 12:00:00", true},
        {"between.jpg", "2019:07:04 12:07:31", true},
        {"later.jpg", "2019:07:04 12:33:17", true},
        {"last_second.jpg", "2019:07:04 12:59:59", true},
        {"before_start.jpg", "2019:07:04 11:45:00", true},
        {"after_end.jpg", "2019:07:04 14:45:00", true},
        // 20 min after the fix before a gap of 90: left alone (exiftool takes that fix).
        {"in_the_gap.jpg", "2019:07:04 13:20:00", false},
        {"far_in_the_gap.jpg", "2019:07:04 13:50:00", false},
        {"too_early.jpg", "2019:07:04 11:20:00", false},
    };
    return list;
}

std::optional<std::pair<double, double>> position(const QString &path)
{
    // -n asks for plain decimal numbers and -s3 for values without tag names, so a photo with a
    // position gives two lines, latitude first.
    const QString text = QString::fromUtf8(FixtureFiles::exiftoolOutput(
        {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-GPSLatitude"),
         QStringLiteral("-GPSLongitude"), path})).trimmed();
    const QStringList parts = text.split(QLatin1Char('\n'));
    // Without a position the text is empty, and splitting it gives one empty part, not none; that
    // case ends here too.
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts[0].toDouble(), parts[1].toDouble()};
}

} // namespace

class CliGeotagTest : public QObject
{
    Q_OBJECT

private:
    // This directory and m_config last for the whole test object, so separate runs of the program
    // share them, as the geotag and undo runs in existingPositionsAndUndo do.
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Replaced in init(), so each test function and each data row starts with an empty folder; the
    // assignment deletes the previous one from disk.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Arguments may be bare names such as walk.gpx, which stand for files in m_dir; files
    // elsewhere need a full path.
    Run cli(const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        // The zone is handed to the program explicitly, and must agree with the one initTestCase
        // sets for this process and for exiftool.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        const CliRun run = CliRun::start(QStringLiteral(TARVIK_CLI), m_dir->path(),
                                         m_config.path(), arguments, environment);
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

    // The photos in `folder`, their capture times moved by `shiftSeconds`.
    QStringList makePhotos(const QString &folder, int shiftSeconds = 0)
    {
        // Bare names are returned, without `folder`, so they suit cli() when the photos were made
        // in m_dir.
        QStringList names;
        for (const auto &[name, time, placed] : photos()) {
            const QString file = FixtureFiles::makeJpeg(folder, QString::fromLatin1(name));
            QDateTime taken = QDateTime::fromString(QString::fromLatin1(time),
                                                    QStringLiteral("yyyy:MM:dd HH:mm:ss"));
            // With -120, for example, on_a_fix.jpg is written as 11:58:00 in place of 12:00:00.
            taken = taken.addSecs(shiftSeconds);
            FixtureFiles::exiftool(file, {QStringLiteral("-DateTimeOriginal=")
                                          + taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))});
            // This has to follow the exiftool call, which rewrites the file and so changes its
            // modified time. The odd nanoseconds matter: a time kept only to the second would
            // differ from what placesWhereExiftoolDoes compares.
            FixtureFiles::setModified(file, 1562234400, 677753102);
            names << QString::fromLatin1(name);
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // exiftool reads capture times without an offset in its own process's zone.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library of this process take up the new TZ; child processes started later
        // inherit the variable itself.
        tzset();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The file object is local, so the track is flushed and closed when init() returns, before
        // a test runs the program on it.
        QFile track(m_dir->filePath(QStringLiteral("walk.gpx")));
        QVERIFY(track.open(QIODevice::WriteOnly));
        track.write(gpx());
    }

    void placesWhereExiftoolDoes()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
            QSKIP("exiftool is not installed");
        const QStringList names = makePhotos(m_dir->path());
        // Two equal sets of photos: the program places the one in m_dir, exiftool the one in
        // `reference`, and the loop at the end compares them pair by pair.
        QTemporaryDir reference;
        makePhotos(reference.path());
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"),
                       QStringList{QStringLiteral("-q"), QStringLiteral("-q"),
                                   QStringLiteral("-overwrite_original"), QStringLiteral("-geotag"),
                                   m_dir->filePath(QStringLiteral("walk.gpx")), reference.path()});
        QVERIFY(exiftool.waitForFinished(60000));

        const Run run = cli(QStringList{QStringLiteral("geotag"), QStringLiteral("walk.gpx")} + names);
        QCOMPARE(run.exitCode, 1); // three photos are left alone
        QVERIFY2(run.out.startsWith(QStringLiteral(
                     "Track: 72 fixes from 2019-07-04 10:00:00 to 12:40:00 UTC\n")),
                 qPrintable(run.out));
        // This photo is only 20 min from the fix at 11:00 UTC, so the distance to a fix would
        // allow it; the 90 min between the fixes on either side rule it out. far_in_the_gap.jpg
        // fails on the distance already and gets the other message.
        QVERIFY2(run.out.contains(QStringLiteral(
                     "in_the_gap.jpg: left alone: in a gap of 1 h 30 min in the track (more than 30 min)\n")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("far_in_the_gap.jpg: left alone: no fix within 30 min\n")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("too_early.jpg: left alone: no fix within 30 min\n")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("between.jpg: placed at ")), qPrintable(run.out));
        QVERIFY2(run.out.endsWith(QStringLiteral("Placed 6 of 9 photos, 3 left alone, 0 failed\n")),
                 qPrintable(run.out));

        double farthest = 0;
        for (const auto &[name, time, placed] : photos()) {
            const QString ours = m_dir->filePath(QString::fromLatin1(name));
            const QString theirs = QDir(reference.path()).filePath(QString::fromLatin1(name));
            const auto a = position(ours);
            const auto b = position(theirs);
            // Checks both directions: a photo that should be placed has a position, and one left
            // alone has none. After this and the `continue`, `a` can be dereferenced.
            QVERIFY2(a.has_value() == placed, name);
            if (!placed)
                continue;
            QVERIFY2(b, name);
            const double metres = TrackMatcher::distanceMetres(a->first, a->second, b->first, b->second);
            farthest = std::max(farthest, metres);
            // The latitude alone moves by about 100 m a minute, so snapping between.jpg, taken at
            // 10:07:31 UTC, to its nearest fix would miss by far more than 2 m.
            QVERIFY2(metres < 2.0, qPrintable(QStringLiteral("%1: %2 m").arg(QLatin1String(name)).arg(metres)));
            // The write kept the file's modified time ("preserve modified").
            QCOMPARE(FixtureFiles::modifiedNs(ours), qint64(1562234400) * 1000000000 + 677753102);
        }
        qInfo("6 photos placed, at most %.3f m from exiftool's positions", farthest);
    }

    // A camera two minutes slow, told with --offset +2:00, lands where a right one does.
    void offsetMovesTheCaptureTimes()
    {
        QTemporaryDir right;
        makePhotos(right.path());
        const QStringList names = makePhotos(m_dir->path(), -120);
        // Without the offset on_a_fix.jpg counts as 09:58 UTC, two minutes before the track
        // begins. It would get the first fix's position, hence the same coordinates as below but
        // "2 min from a fix".
        Run run = cli(QStringList{QStringLiteral("geotag"), QStringLiteral("--dry-run"),
                                  QStringLiteral("walk.gpx")} + names);
        QVERIFY2(run.out.contains(QStringLiteral("between.jpg: would be placed at ")), qPrintable(run.out));
        QVERIFY(!position(m_dir->filePath(QStringLiteral("between.jpg"))));
        QVERIFY2(run.out.contains(QStringLiteral("on_a_fix.jpg: would be placed at 48.000000, 11.000000 (2 min from a fix)")),
                 qPrintable(run.out));

        // "+2:00" is minutes and seconds, not hours: 120 s are added, and 11:58:00 becomes
        // 12:00:00, right on the first fix.
        run = cli(QStringList{QStringLiteral("geotag"), QStringLiteral("--offset"), QStringLiteral("+2:00"),
                              QStringLiteral("walk.gpx")} + names);
        // The corrected times are those of the list again, so the same three photos are left alone
        // and the exit code is 1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QStringLiteral("on_a_fix.jpg: placed at 48.000000, 11.000000 (0 s from a fix)")),
                 qPrintable(run.out));
        // The photo lies outside m_dir and needs its full path. It is the only one given and can
        // be placed, so this run ends with 0.
        run = cli(QStringList{QStringLiteral("geotag"), m_dir->filePath(QStringLiteral("walk.gpx"))}
                  + QStringList{QDir(right.path()).filePath(QStringLiteral("between.jpg"))});
        QCOMPARE(run.exitCode, 0);
        const auto shifted = position(m_dir->filePath(QStringLiteral("between.jpg")));
        const auto correct = position(QDir(right.path()).filePath(QStringLiteral("between.jpg")));
        QVERIFY(shifted && correct);
        // Both photos stand for 12:07:31 after the correction and go through the same matching, so
        // the limit can be far tighter than the 2 m allowed against exiftool.
        QVERIFY(TrackMatcher::distanceMetres(shifted->first, shifted->second, correct->first,
                                             correct->second) < 0.01);
    }

    // A photo with a position keeps it unless --replace; a run is one undo step.
    void existingPositionsAndUndo()
    {
        makePhotos(m_dir->path());
        const QString photo = m_dir->filePath(QStringLiteral("between.jpg"));
        QVERIFY(FixtureFiles::exiftool(photo, {QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N"),
                                               QStringLiteral("-GPSLongitude=20"), QStringLiteral("-GPSLongitudeRef=E")}));
        // later.jpg has no position and can be placed; the exit code is 1 because of between.jpg
        // alone.
        Run run = cli({QStringLiteral("geotag"), QStringLiteral("walk.gpx"), QStringLiteral("between.jpg"),
                       QStringLiteral("later.jpg")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(QStringLiteral("between.jpg: left alone: already has a position\n")),
                 qPrintable(run.out));
        QCOMPARE(position(photo)->first, 10.0);
        // Taken after the first run, so it holds the position just given to later.jpg. The undo
        // below must come back to this state, not to the untouched photos.
        const auto original = FixtureFiles::snapshot(m_dir->path(), false);

        run = cli({QStringLiteral("geotag"), QStringLiteral("--replace"), QStringLiteral("walk.gpx"),
                   QStringLiteral("between.jpg"), QStringLiteral("later.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // The track puts between.jpg near 48.008, so this tells the new latitude from the old 10
        // without repeating the matching.
        QVERIFY(std::fabs(position(photo)->first - 48.0) < 0.1);

        run = cli({QStringLiteral("undo")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // One undo has to restore both photos of the --replace run and leave the run before it in
        // place.
        QCOMPARE(FixtureFiles::snapshot(m_dir->path(), false), original);
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Empty means that the row needs no broken.gpx, and badInput writes none.
        QTest::addColumn<QByteArray>("track");
        // Rows with wrong arguments expect 2; the broken track, whose arguments are in order,
        // expects 1.
        QTest::addColumn<int>("exitCode");
        // Compared as the start of the error output, so a row may stop early, as "no track" does.
        QTest::addColumn<QString>("err");
        QTest::newRow("broken track")
            << QStringList{"geotag", "broken.gpx", "between.jpg"}
            << QByteArray("<gpx><trk><trkseg><trkpt lat=\"48\" lon=\"11\">") << 1
            << "tarvik-cli: broken.gpx: not valid XML at line 1: Premature end of document.; "
               "nothing was written\n";
        QTest::newRow("offset") << QStringList{"geotag", "--offset", "2 min", "walk.gpx", "between.jpg"}
                                << QByteArray() << 2
                                << "tarvik-cli: geotag: \"2 min\" is not an offset of the form [+|-][[H:]M:]S\n";
        QTest::newRow("max gap") << QStringList{"geotag", "--max-gap", "-5", "walk.gpx", "between.jpg"}
                                 << QByteArray() << 2
                                 << "tarvik-cli: geotag: \"-5\" is not a number of minutes\n";
        QTest::newRow("no track") << QStringList{"geotag", "between.jpg"} << QByteArray() << 2
                                  << "tarvik-cli: geotag: expects a track log";
        QTest::newRow("no photo") << QStringList{"geotag", "walk.gpx"} << QByteArray() << 2
                                  << "tarvik-cli: geotag: expects at least one photo\n";
    }

    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, track);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        makePhotos(m_dir->path());
        if (!track.isEmpty()) {
            QFile file(m_dir->filePath(QStringLiteral("broken.gpx")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(track);
        }
        // Taken after broken.gpx is written and closed, so a difference at the end can only come
        // from the run.
        const auto before = FixtureFiles::snapshot(m_dir->path());
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), before);
    }
};

} // namespace tarvik_tests::cli_geotag_test

// Q_OBJECT is used in this .cpp file, so the .moc include has to stay after the class.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_geotag_test::CliGeotagTest)
#include "cli_geotag_test.moc"
