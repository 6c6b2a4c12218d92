// Track logs of each kind, written small by hand: which fixes come out, in what
// order, with which times, and what a broken file says.
#include "services/operations/track_builder.h"
#include "services/operations/track_file_reader.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace tarvik_tests::track_file_reader_test {

using namespace tarvik;

namespace {

// The text has to carry its zone, as the callers' "Z" does: Qt reads an ISO time without one as
// local time, and the result would then depend on the machine.
qint64 utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// "lat lon alt|- time|-" per timed or untimed fix, for one-line comparisons.
QStringList describe(const Track &track)
{
    // Timed fixes come first, in the order the track holds them, then the untimed ones with a
    // prefix. A comparison of the whole list therefore checks order, count and kind at once. A
    // missing altitude prints as "-", which keeps it apart from a real altitude of 0.
    QStringList lines;
    const auto one = [](const TrackFix &fix) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(fix.latitude, 0, 'f', 6)
            .arg(fix.longitude, 0, 'f', 6)
            .arg(fix.hasAltitude() ? QString::number(fix.altitude) : QStringLiteral("-"))
            .arg(fix.hasTime() ? QDateTime::fromMSecsSinceEpoch(fix.msecs, Qt::UTC)
                                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                               : QStringLiteral("-"));
    };
    for (const TrackFix &fix : track.timedFixes())
        lines << one(fix);
    for (const TrackFix &fix : track.untimedFixes())
        lines << QStringLiteral("untimed ") + one(fix);
    return lines;
}

// Wraps a sentence body as "$body*HH", where HH is the XOR of every byte between the "$" and the
// "*". Rows that need a wrong checksum write their sentence out by hand instead.
QString nmea(const QByteArray &body)
{
    uint sum = 0;
    for (const char c : body)
        sum ^= uchar(c);
    // Width 2 with a "0" fill keeps small sums at two digits, so a sum of 10 gives "0A". toUpper()
    // applies to the checksum only, not to the body.
    return QLatin1Char('$') + QString::fromLatin1(body) + QLatin1Char('*')
        + QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Qt Test runs a slot once for each row of the slot of the same name ending in _data, or just once
// if there is none. Most tests write a small log into the temporary folder, read it back with
// TrackFileReader::readNow() and compare either the lines from describe() or the exact error text.
// A row's content and its expected text belong together: moving a line break or adding a byte
// shifts the positions named in the errors.
class TrackFileReaderTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the object and removed with it, so files written by one test are
    // still there for the next.
    QTemporaryDir m_dir;

    // Returns an empty path if the file can't be opened or is written short. Truncating lets the
    // rows of one test reuse a single name, and the QFile's destructor flushes the content before
    // the caller reads it.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return path;
    }

private Q_SLOTS:
    // Every row is stored as track.log, so the format has to be recognised from the content. NMEA
    // positions are degrees and minutes run together: 4807.038 is 48 + 7.038 / 60 = 48.1173. E7
    // values are degrees times ten million, and one past the signed 32-bit range has wrapped:
    // 4294067296 - 4294967296 = -900000, which is -0.09 degrees.
    void formats_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("fixes");

        // The points come at 10:01, 10:00, 10:00 and without a time. Sorting puts 10:00 first, and
        // of the two fixes with that time the one read first stays, so 48.05 is gone. The heart
        // rate inside <extensions> must not disturb its point.
        QTest::newRow("GPX 1.1 track, out of order, a duplicate, an untimed point")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx version=\"1.1\" creator=\"hand\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
              " <trk><name>Walk</name><trkseg>\n"
              "  <trkpt lat=\"48.1000\" lon=\"11.5000\"><ele>520.5</ele><time>2019-07-04T10:01:00Z</time>\n"
              "   <extensions><hr>90</hr></extensions></trkpt>\n"
              "  <trkpt lat=\"48.0000\" lon=\"11.4000\"><ele>510</ele><time>2019-07-04T10:00:00Z</time></trkpt>\n"
              "  <trkpt lat=\"48.0500\" lon=\"11.4500\"><time>2019-07-04T10:00:00Z</time></trkpt>\n"
              "  <trkpt lat=\"48.2000\" lon=\"11.6000\"></trkpt>\n"
              " </trkseg></trk>\n"
              "</gpx>")
            << QStringList{"48.000000 11.400000 510 2019-07-04T10:00:00.000",
                           "48.100000 11.500000 520.5 2019-07-04T10:01:00.000",
                           "untimed 48.200000 11.600000 - -"};
        // 20:00 at +10:00 is 10:00 UTC, which puts the waypoint before the route point of 10:30.
        // Latitude 95 lies beyond 90 and the point is left out, although its time is good.
        QTest::newRow("GPX 1.0 routes and waypoints, an offset time, off the globe")
            << QByteArray("<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
              " <wpt lat=\"-33.8568\" lon=\"151.2153\"><time>2019-07-04T20:00:00+10:00</time><name>Opera</name></wpt>\n"
              " <rte><rtept lat=\"-33.8600\" lon=\"151.2100\"><time>2019-07-04T10:30:00.250Z</time></rtept>\n"
              "  <rtept lat=\"95\" lon=\"151.2\"><time>2019-07-04T10:40:00Z</time></rtept></rte>\n"
              "</gpx>")
            << QStringList{"-33.856800 151.215300 - 2019-07-04T10:00:00.000",
                           "-33.860000 151.210000 - 2019-07-04T10:30:00.250"};
        // Times and positions are matched by their place in the two lists: the first <when>
        // belongs to the first <gx:coord>. A coord is longitude, latitude and an optional
        // altitude, separated by spaces, so the second fix has none.
        QTest::newRow("KML gx:Track with its times before its positions")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
              "<Document><Placemark><gx:Track>\n"
              "  <when>2019-07-04T10:00:00Z</when><when>2019-07-04T10:00:30Z</when>\n"
              "  <gx:coord>11.4 48.0 510</gx:coord><gx:coord>11.5 48.1</gx:coord>\n"
              "</gx:Track></Placemark></Document></kml>")
            << QStringList{"48.000000 11.400000 510 2019-07-04T10:00:00.000",
                           "48.100000 11.500000 - 2019-07-04T10:00:30.000"};
        // Here the order is longitude, latitude, altitude with commas, and blanks around the text
        // are allowed. A TimeSpan counts with its begin, 11:00, so that Placemark sorts before the
        // one at 12:00. The line's altitude of 0 is kept as a value.
        QTest::newRow("KML timed Placemarks and an untimed line")
            << QByteArray("<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
              "<Placemark><TimeStamp><when>2019-07-04T12:00:00Z</when></TimeStamp>\n"
              "  <Point><coordinates>2.2945,48.8584,35</coordinates></Point></Placemark>\n"
              "<Placemark><TimeSpan><begin>2019-07-04T11:00:00Z</begin><end>2019-07-04T11:30:00Z</end></TimeSpan>\n"
              "  <Point><coordinates> 2.3000,48.8600 </coordinates></Point></Placemark>\n"
              "<Placemark><LineString><coordinates>2.1,48.1,0\n"
              "   2.2,48.2,0</coordinates></LineString></Placemark>\n"
              "</Document></kml>")
            << QStringList{"48.860000 2.300000 - 2019-07-04T11:00:00.000",
                           "48.858400 2.294500 35 2019-07-04T12:00:00.000",
                           "untimed 48.100000 2.100000 0 -", "untimed 48.200000 2.200000 0 -"};
        // GGA gives the altitude to the RMC of its second; the GGA before the
        // first RMC takes that RMC's date; a wrong checksum and a void RMC are skipped.
        QTest::newRow("NMEA RMC and GGA")
            << (nmea("GPGGA,095959.00,4807.000,N,01131.000,E,1,08,0.9,500.0,M,46.9,M,,").toLatin1() + "\n"
                + nmea("GPRMC,100000.00,A,4807.038,N,01131.000,E,0.0,0.0,040719,,,A").toLatin1() + "\r\n"
                + nmea("GPGGA,100000.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").toLatin1() + "\n"
                + "$GPRMC,100001.00,A,4807.100,N,01131.000,E,0.0,0.0,040719,,,A*00\n"
                + nmea("GNRMC,100002.00,V,4807.200,N,01131.000,E,0.0,0.0,040719,,,N").toLatin1() + "\n"
                + nmea("GNRMC,100003.50,A,3351.408,S,15112.918,E,0.0,0.0,040719,,,A").toLatin1() + "\n"
                + nmea("GPGSV,3,1,11,03,03,111,00").toLatin1() + "\n")
            << QStringList{"48.116667 11.516667 500 2019-07-04T09:59:59.000",
                           "48.117300 11.516667 545.4 2019-07-04T10:00:00.000",
                           "-33.856800 151.215300 - 2019-07-04T10:00:03.500"};
        // Records of both timestamp forms; an activity's own timestamp inside a
        // record stays its own; an overflowed E7 value is read signed.
        QTest::newRow("location history JSON")
            << QByteArray("{\"locations\": [\n"
              " {\"latitudeE7\": 488584000, \"longitudeE7\": 22945000, \"accuracy\": 10, \"altitude\": 35,\n"
              "  \"activity\": [{\"timestamp\": \"2001-01-01T00:00:00Z\", \"activity\": [{\"type\": \"STILL\"}]}],\n"
              "  \"timestamp\": \"2019-07-04T10:00:00.123Z\"},\n"
              " {\"timestampMs\": \"1562234460000\", \"latitudeE7\": 488600000, \"longitudeE7\": 4294067296},\n"
              " {\"latitudeE7\": 488700000, \"longitudeE7\": 23000000, \"timestampMs\": 1562234520000},\n"
              " {\"latitudeE7\": 488700000, \"longitudeE7\": 23000000}\n"
              "]}")
            << QStringList{"48.858400 2.294500 35 2019-07-04T10:00:00.123",
                           "48.860000 -0.090000 - 2019-07-04T10:01:00.000",
                           "48.870000 2.300000 - 2019-07-04T10:02:00.000",
                           "untimed 48.870000 2.300000 - -"};
    }

    // The check of ok() has to come first: QVERIFY2 leaves the function on failure, so the track
    // is dereferenced only when there is one.
    void formats()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, fixes);
        const QString path = write(QStringLiteral("track.log"), content);
        const TrackReadResult result = TrackFileReader::readNow(path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(describe(*result.track), fixes);
    }

    // The expected texts are compared whole, including the parser's wording and the line or byte
    // number. Messages name the file without its folder, so they don't depend on the temporary
    // path.
    void broken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // The time is complete but its <trkpt> never closes, so no fix was finished before the
        // break and the file fails instead of counting as cut short.
        QTest::newRow("XML cut off")
            << QByteArray("<gpx><trk><trkseg>\n<trkpt lat=\"1\" lon=\"2\"><time>2019-07-04T10:00:00Z</time>")
            << "bad.gpx: not valid XML at line 2: Premature end of document.";
        QTest::newRow("XML mismatched")
            << QByteArray("<gpx><trk></trkseg></gpx>")
            << "bad.gpx: not valid XML at line 1: Opening and ending tag mismatch.";
        QTest::newRow("other XML") << QByteArray("<html><body/></html>")
                                   << "bad.gpx: is XML, but neither GPX nor KML (<html>)";
        // The content is 50 bytes long and the error is placed at byte 51, just past its end. The
        // record has both coordinates, but its object is still open, so it yields no fix.
        QTest::newRow("JSON broken")
            << QByteArray("{\"locations\": [{\"latitudeE7\": 1, \"longitudeE7\": 2,")
            << "bad.gpx: not valid JSON at byte 51: syntax error while parsing object key - "
               "unexpected end of input; expected string literal";
        // Sound JSON is not enough: a file in which no record carries both E7 keys is an error,
        // not an empty track.
        QTest::newRow("JSON without records") << QByteArray("{\"semanticSegments\": []}")
                                              << "bad.gpx: holds no records with latitudeE7 and longitudeE7";
        // Lines starting with "$" are taken for NMEA, so the message counts the lines tried
        // instead of calling the file no track log.
        QTest::newRow("NMEA of nothing") << QByteArray("$hello\n$world\n")
                                         << "bad.gpx: no NMEA sentences in 2 lines";
        QTest::newRow("a picture") << QByteArray("\xFF\xD8\xFF\xE0 JFIF")
                                   << "bad.gpx: is no track log (GPX, KML, NMEA or location-history JSON)";
        QTest::newRow("empty") << QByteArray()
                               << "bad.gpx: is no track log (GPX, KML, NMEA or location-history JSON)";
        // The XML parses without error, yet a track with neither timed nor untimed positions is
        // refused.
        QTest::newRow("GPX without points") << QByteArray("<gpx version=\"1.1\"><trk/></gpx>")
                                            << "bad.gpx: holds no positions";
    }

    void broken()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const TrackReadResult result = TrackFileReader::readNow(write(QStringLiteral("bad.gpx"), content));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, error);
    }

    // Files made to exhaust memory or time: entities expanded a hundred
    // thousand times, one element larger than any track needs, JSON nested
    // without end. Each is refused with its reason, after reading no more than
    // a few MB of it.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QByteArray entity = "<!DOCTYPE gpx [<!ENTITY e \"" + QByteArray(4000, 'A') + "\">]>\n";
        const QByteArray references = QByteArray("&e;").repeated(300000);
        const QByteArray expands = "not valid XML at line 2: Entity expands to more characters "
                                   "than the entity expansion limit.";
        QTest::newRow("entity in <ele>")
            << "<?xml version=\"1.0\"?>" + entity + "<gpx><wpt lat=\"1\" lon=\"2\"><ele>" + references
                   + "</ele></wpt></gpx>"
            << QString::fromUtf8("hostile.gpx: " + expands);
        // The name is not needed for any fix, but passing over an element must keep to the same
        // expansion limit as reading it.
        QTest::newRow("entity in a skipped <name>")
            << "<?xml version=\"1.0\"?>" + entity + "<gpx><trk><name>" + references
                   + "</name></trk></gpx>"
            << QString::fromUtf8("hostile.gpx: " + expands);
        // The DOCTYPE has to name the root element, hence kml for gpx. replace() changes the array
        // in place, so it works on a copy of the constant.
        QTest::newRow("entity in KML <coordinates>")
            << "<?xml version=\"1.0\"?>" + QByteArray(entity).replace("gpx", "kml")
                   + "<kml><Placemark><LineString><coordinates>" + references
                   + "</coordinates></LineString></Placemark></kml>"
            << QString::fromUtf8("hostile.gpx: " + expands);
        // 9 MB is just past the 8 MB limit for one piece, and digits make the text a plausible
        // number, so only its size can be the reason for refusal.
        const QByteArray huge(9 * 1024 * 1024, '1');
        QTest::newRow("a 9 MB <ele>")
            << "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<ele>" + huge + "</ele></wpt></gpx>"
            << "hostile.gpx: a piece of the XML at line 3 runs over 8 MB";
        // "1,2 " is 4 bytes, so 2,400,000 of them make 9.6 million bytes, above the 8,388,608 of 8
        // MB. Each pair is a valid position; the length of the single text is what fails.
        QTest::newRow("9 MB of <coordinates>")
            << "<kml><Placemark><LineString><coordinates>" + QByteArray("1,2 ").repeated(2400000)
                   + "</coordinates></LineString></Placemark></kml>"
            << "hostile.gpx: a piece of the XML at line 1 runs over 8 MB";
        // Inside CDATA a "<" is plain text. Measuring must not start over at each one as if a new
        // tag began, or the section would never reach the limit.
        QTest::newRow("a 9 MB CDATA section full of <")
            << "<gpx><wpt lat=\"1\" lon=\"2\"><ele><![CDATA[" + QByteArray(9 * 1024 * 1024, '<')
                   + "]]></ele></wpt></gpx>"
            << "hostile.gpx: a piece of the XML at line 1 runs over 8 MB";
        QTest::newRow("a 9 MB attribute")
            << "<gpx><wpt lat=\"1\" lon=\"" + huge + "\"/></gpx>"
            << "hostile.gpx: a piece of the XML at line 1 runs over 8 MB";
        // The first 27 bytes end with the closing quote of "timestamp", so the error points to
        // where the oversized value starts, not to the place 8 MB later where the limit was
        // passed.
        QTest::newRow("a 9 MB JSON string")
            << "{\"locations\": [{\"timestamp\": \"" + huge + "\"}]}"
            << "hostile.gpx: a value at byte 27 runs over 8 MB";
        // Every brace is closed, so this is valid JSON and depth alone refuses it. A parser that
        // recurses for each level could run out of stack long before 100,000.
        QTest::newRow("JSON nested 100,000 deep")
            << QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray("}").repeated(100000)
            << "hostile.gpx: nested deeper than 256 levels";
    }

    void hostile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const TrackReadResult result =
            TrackFileReader::readNow(write(QStringLiteral("hostile.gpx"), content));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, error);
    }

    // What a real log holds stays within the limits: a long trip's coordinates,
    // a small entity, a comment with markup in it.
    void largeButSoundLogsAreRead()
    {
        // One entry such as "11.000000,48.123456,512.5 " takes 26 bytes, so 60,000 of them make
        // about 1.56 MB in one text, well under the 8 MB limit.
        QByteArray coordinates;
        for (int i = 0; i < 60000; ++i)
            coordinates += QByteArray::number(11 + i * 1e-5, 'f', 6) + ",48.123456,512.5 ";
        TrackReadResult result = TrackFileReader::readNow(write(
            QStringLiteral("long.kml"),
            "<kml><Placemark><LineString><coordinates>" + coordinates
                + "</coordinates></LineString></Placemark></kml>"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(qsizetype(result.track->untimedFixes().size()), 60000);

        // The entity is used once and has to arrive as the altitude 512.5. The waypoint inside the
        // comment must not turn into a second fix.
        result = TrackFileReader::readNow(write(
            QStringLiteral("entity.gpx"),
            "<!DOCTYPE gpx [<!ENTITY e \"512.5\">]>\n<gpx><!-- <wpt lat=\"9\" lon=\"9\"/> -->"
            "<wpt lat=\"1\" lon=\"2\"><ele>&e;</ele><time>2019-07-04T10:00:00Z</time></wpt></gpx>"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(describe(*result.track), QStringList{"1.000000 2.000000 512.5 2019-07-04T10:00:00.000"});
    }

    // A FIFO named like a track would block its reader until a writer came;
    // anything but a regular file is refused at once.
    void onlyRegularFiles()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.gpx"));
        // No writer ever opens this FIFO, so a reader that opened it in the usual blocking way
        // would hang the test instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TrackReadResult result = TrackFileReader::readNow(fifo);
        QVERIFY(!result.ok());
        QCOMPARE(result.error, QStringLiteral("fifo.gpx: is not a regular file"));
        // The temporary folder has a random name, so only the end of the message can be compared.
        result = TrackFileReader::readNow(m_dir.path());
        QVERIFY(!result.ok());
        QVERIFY2(result.error.endsWith(QStringLiteral(": is a folder")), qPrintable(result.error));
    }

    // A logger that died leaves its log cut off: the fixes before stand, and
    // the summary says where the log broke.
    void cutShortLogsKeepTheirFixes_data()
    {
        // Both rows hold the same two complete fixes and a third that breaks off, so one expected
        // list serves them both.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where");
        QTest::newRow("GPX") << QByteArray("<gpx><trk><trkseg>\n"
                                           "<trkpt lat=\"1\" lon=\"2\"><time>2019-07-04T10:00:00Z</time></trkpt>\n"
                                           "<trkpt lat=\"1.1\" lon=\"2.1\"><time>2019-07-04T10:01:00Z</time></trkpt>\n"
                                           "<trkpt lat=\"1.2\" lon=\"2.")
                             << "cut.log at line 4";
        // The first line takes 16 bytes, each whole record 84 and the broken one 26: 16 + 84 + 84
        // + 26 = 210, the length of the file.
        QTest::newRow("location history")
            << QByteArray("{\"locations\": [\n"
                          " {\"timestampMs\": \"1562234400000\", \"latitudeE7\": 10000000, \"longitudeE7\": 20000000},\n"
                          " {\"timestampMs\": \"1562234460000\", \"latitudeE7\": 11000000, \"longitudeE7\": 21000000},\n"
                          " {\"timestampMs\": \"15622345")
            << "cut.log at byte 210";
    }

    void cutShortLogsKeepTheirFixes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        const TrackReadResult result = TrackFileReader::readNow(write(QStringLiteral("cut.log"), content));
        QVERIFY2(result.ok(), qPrintable(result.error));
        // The extra parentheses stop the macro from splitting its arguments at the comma between
        // the two strings. The third point must not show up, not even as an untimed fix.
        QCOMPARE(describe(*result.track),
                 (QStringList{"1.000000 2.000000 - 2019-07-04T10:00:00.000",
                              "1.100000 2.100000 - 2019-07-04T10:01:00.000"}));
        QCOMPARE(result.track->cutShort(), QStringList{where});
        QVERIFY2(result.track->summary().endsWith(
                     QStringLiteral("(cut short: %1, the fixes before kept)").arg(where)),
                 qPrintable(result.track->summary()));
    }

    // Several files make one track; one broken file makes none.
    void severalFiles()
    {
        const QString a = write(QStringLiteral("a.gpx"), "<gpx><wpt lat=\"1\" lon=\"1\"><time>2019-07-04T10:00:00Z</time></wpt></gpx>");
        // The second point has the same time as the one in a.gpx but another position. Time alone
        // makes it a duplicate, and since a.gpx is read first, position 1, 1 stays and 3, 3 is
        // dropped.
        const QString b = write(QStringLiteral("b.gpx"), "<gpx><wpt lat=\"2\" lon=\"2\"><time>2019-07-04T09:00:00Z</time></wpt>\n"
              "<wpt lat=\"3\" lon=\"3\"><time>2019-07-04T10:00:00Z</time></wpt></gpx>");
        TrackReadResult result = TrackFileReader::readNow(QStringList{a, b});
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(describe(*result.track),
                 (QStringList{"2.000000 2.000000 - 2019-07-04T09:00:00.000",
                              "1.000000 1.000000 - 2019-07-04T10:00:00.000"}));
        QCOMPARE(result.track->dropped().duplicates, 1);
        QCOMPARE(result.track->summary(),
                 QStringLiteral("2 fixes from 2019-07-04 09:00:00 to 10:00:00 UTC (1 duplicate dropped)"));

        // "<gpx>" breaks off without a single fix, so nothing can be kept from it, and the good
        // fix of a.gpx is not returned either. The error names the file at fault, not the first of
        // the list.
        const QString broken = write(QStringLiteral("c.gpx"), "<gpx>");
        result = TrackFileReader::readNow(QStringList{a, broken});
        QVERIFY(!result.ok());
        QVERIFY(result.error.startsWith(QStringLiteral("c.gpx: not valid XML")));
        result = TrackFileReader::readNow(QStringList{a, m_dir.filePath(QStringLiteral("missing.gpx"))});
        QVERIFY(!result.ok());
        QVERIFY(result.error.startsWith(QStringLiteral("missing.gpx: ")));
    }

    // -1 stands for "not a time". It is also a real value, one millisecond before 1970, so no
    // valid row may use that moment.
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs");
        QTest::newRow("Z") << "2019-07-04T10:00:00Z" << utc("2019-07-04T10:00:00Z");
        QTest::newRow("fraction") << "2019-07-04T10:00:00.5Z" << utc("2019-07-04T10:00:00.500Z");
        QTest::newRow("offset") << "2019-07-04T19:00:00+09:00" << utc("2019-07-04T10:00:00Z");
        // Logs without a zone are read as UTC, not as local time, so the result is the same on
        // every machine.
        QTest::newRow("no zone is UTC") << "2019-07-04T10:00:00" << utc("2019-07-04T10:00:00Z");
        QTest::newRow("spaces") << " 2019-07-04T10:00:00Z\n" << utc("2019-07-04T10:00:00Z");
        QTest::newRow("nonsense") << "yesterday" << qint64(-1);
    }

    void times()
    {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        // An empty optional becomes the -1 of the "nonsense" row, which lets one comparison cover
        // both outcomes.
        const std::optional<qint64> parsed = TrackBuilder::parseTime(text);
        QCOMPARE(parsed.value_or(-1), msecs);
    }
};

} // namespace tarvik_tests::track_file_reader_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::track_file_reader_test::TrackFileReaderTest)
#include "track_file_reader_test.moc"
