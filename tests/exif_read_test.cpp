/*
 * Checks what ExifService gets out of photos, namely the date taken, the position and the texts
 * that come over the native channel, and how it bears broken files. A data function prepares
 * arguments or whole files as bytes; the slot of the same name puts them to the service, waits for
 * its coroutine and compares. In several tests exiftool reads the same file, which tells a faulty
 * fixture from a faulty reader. The native channel is one shared object, so the test that scripts
 * its replies takes its transport out again.
 */
#include "exif_test_files.h"
#include "hostile_files.h"
#include "services/metadata/exif_service.h"
#include "services/metadata/heif_exif_block.h"
#include "services/platform/native_channel.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::exif_read_test {

using namespace tarvik;

using namespace ExifTestFiles;

} // namespace tarvik_tests::exif_read_test

// Needed for a test column of this type, as is the one for ChannelReply below. The macro belongs
// in the global namespace, so the test's own is closed around it.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace tarvik_tests::exif_read_test {
} // namespace tarvik_tests::exif_read_test

Q_DECLARE_METATYPE(ChannelReply)

namespace tarvik_tests::exif_read_test {

namespace {

// A local time, wrapped as optional because QTest matches a row's value to its column by exact
// type: a bare QDateTime would not fit a column of optionals.
std::optional<QDateTime> at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

class ExifReadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A fresh JPEG with the given tags, or as it was made when there are none. An empty path means
    // that the exiftool run failed.
    QString jpegWith(const QStringList &exiftoolArgs)
    {
        static int counter = 0;
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("r%1.jpg").arg(++counter));
        if (!exiftoolArgs.isEmpty() && !FixtureFiles::exiftool(path, exiftoolArgs))
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // The parser is strict about form and lenient about range: one space, colons and three numbers
    // on either side are required, while a number outside its range carries into the neighbouring
    // unit.
    void parseExifDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        QTest::newRow("plain") << "2021:08:15 09:30:05" << at(2021, 8, 15, 9, 30, 5);
        QTest::newRow("no leading zeros") << "2021:8:5 9:3:5" << at(2021, 8, 5, 9, 3, 5);
        QTest::newRow("month 13 carries") << "2021:13:01 00:00:00" << at(2022, 1, 1, 0, 0, 0);
        // Counting back one day from 1 March 2021 gives 28 February, as 2021 is no leap year; the
        // hour 24 row meets 29 February because 2020 is one.
        QTest::newRow("day 0 is the last of before") << "2021:03:00 12:00:00" << at(2021, 2, 28, 12, 0, 0);
        QTest::newRow("second 60 carries") << "2021:12:31 23:59:60" << at(2022, 1, 1, 0, 0, 0);
        QTest::newRow("hour 24 carries") << "2020:02:28 24:00:00" << at(2020, 2, 29, 0, 0, 0);
        QTest::newRow("two spaces") << "2021:08:15  09:30:05" << std::optional<QDateTime>();
        QTest::newRow("dashes") << "2021-08-15 09:30:05" << std::optional<QDateTime>();
        QTest::newRow("no time") << "2021:08:15" << std::optional<QDateTime>();
        QTest::newRow("letters") << "2021:08:1x 09:30:05" << std::optional<QDateTime>();
        QTest::newRow("four time parts") << "2021:08:15 09:30:05:00" << std::optional<QDateTime>();
        QTest::newRow("empty") << "" << std::optional<QDateTime>();
        QTest::newRow("blank placeholder") << "    :  :     :  :  " << std::optional<QDateTime>();
        // Cameras write zeros for "unknown"; the calendar has no year 0.
        QTest::newRow("zero placeholder") << "0000:00:00 00:00:00" << std::optional<QDateTime>();
    }

    void parseExifDateTime()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, expected);
        QCOMPARE(ExifService::parseExifDateTime(text), expected);
    }

    void formatExifDateTime_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << QDateTime(QDate(2019, 7, 4), QTime(14, 0)) << "2019:07:04 14:00:00";
        QTest::newRow("short year") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)) << "999:01:02 03:04:05";
        // The text carries no time zone, so a UTC time is turned into local time first. The row is
        // made from local 14:00, so it holds in whatever zone the test runs.
        QTest::newRow("from UTC to local")
            << QDateTime(QDate(2019, 7, 4), QTime(14, 0)).toUTC() << "2019:07:04 14:00:00";
    }

    void formatExifDateTime()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, expected);
        QCOMPARE(ExifService::formatExifDateTime(dateTime), expected);
        QCOMPARE(ExifService::parseExifDateTime(expected), dateTime.toLocalTime());
    }

    // ModifyDate is exiftool's name for the EXIF tag DateTime, and CreateDate for
    // DateTimeDigitized. The order tested is DateTimeOriginal, then DateTime, and nothing after
    // that.
    void readDateTimeOriginal_data()
    {
        QTest::addColumn<QStringList>("exiftoolArgs");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        QTest::newRow("original wins") << QStringList{"-DateTimeOriginal=2021:08:15 09:30:05",
                                                      "-ModifyDate=2020:01:02 03:04:05"}
                                       << at(2021, 8, 15, 9, 30, 5);
        QTest::newRow("DateTime only") << QStringList{"-ModifyDate=2020:01:02 03:04:05"}
                                       << at(2020, 1, 2, 3, 4, 5);
        QTest::newRow("digitized is not consulted") << QStringList{"-CreateDate=2020:01:02 03:04:05"}
                                                    << std::optional<QDateTime>();
        QTest::newRow("no EXIF") << QStringList{} << std::optional<QDateTime>();
        // With -n exiftool stores the dashed text as given. A DateTimeOriginal that is present but
        // unreadable ends the search, so the good ModifyDate is not offered in its place.
        QTest::newRow("unreadable original, no fallback")
            << QStringList{"-n", "-DateTimeOriginal=2021-08-15 09:30:05",
                           "-ModifyDate=2020:01:02 03:04:05"}
            << std::optional<QDateTime>();
    }

    void readDateTimeOriginal()
    {
        QFETCH(QStringList, exiftoolArgs);
        QFETCH(std::optional<QDateTime>, expected);
        const QString path = jpegWith(exiftoolArgs);
        QVERIFY(!path.isEmpty());
        ExifService service;
        QCOMPARE(QCoro::waitFor(service.readDateTimeOriginal(path)), expected);
    }

    // Every container the reader knows, by content; HEIF also under the brands
    // cameras write (Canon and Sony: "heix", named .HIF) and under a brand of its
    // own with HEIF only among the compatible ones.
    void readsEveryContainer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("brand");
        QTest::newRow("PNG") << "c.png" << QByteArray();
        QTest::newRow("TIFF") << "c.tiff" << QByteArray();
        QTest::newRow("WebP") << "c.webp" << QByteArray();
        QTest::newRow("HEIC") << "c.heic" << QByteArray();
        QTest::newRow("camera HIF, brand heix") << "IMG_0001.HIF" << QByteArray("heix");
        QTest::newRow("vendor brand") << "v.heif" << QByteArray("xyzw");
        QTest::newRow("AVIF") << "c.avif" << QByteArray();
    }

    void readsEveryContainer()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, brand);
        // Magnitude and hemisphere go in apart, so the service has to make -10.5 out of 10.5 and
        // "S".
        const QStringList args{"-DateTimeOriginal=2021:08:15 09:30:05", "-GPSLatitude=10.5",
                               "-GPSLatitudeRef=S", "-GPSLongitude=20.25", "-GPSLongitudeRef=E"};
        QString path;
        const QString format = QFileInfo(name).suffix();
        // Qt writes these three itself and exiftool then adds the tags. The other rows go through
        // makeHeif, which is given the tags and the brand.
        if (QStringList{"png", "tiff", "webp"}.contains(format)) {
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(Qt::red);
            path = m_dir.filePath(name);
            QVERIFY(image.save(path, format.toLatin1()));
            QVERIFY(FixtureFiles::exiftool(path, args));
        } else {
            path = makeHeif(m_dir.path(), name, args, brand);
        }
        QVERIFY(!path.isEmpty());
        // exiftool must see the date first; if it does not, the fixture is at fault and not the
        // reader.
        const QJsonObject seen = tags(path);
        QCOMPARE(seen["ExifIFD:DateTimeOriginal"].toString(), "2021:08:15 09:30:05");
        ExifService service;
        QCOMPARE(QCoro::waitFor(service.readDateTimeOriginal(path)), at(2021, 8, 15, 9, 30, 5));
        const auto gps = QCoro::waitFor(service.readGpsLocation(path));
        QVERIFY(gps);
        QCOMPARE(gps->latitude(), seen["Composite:GPSLatitude"].toDouble());
        QCOMPARE(gps->longitude(), seen["Composite:GPSLongitude"].toDouble());
        QCOMPARE(gps->latitude(), -10.5);
        QCOMPARE(gps->longitude(), 20.25);
    }

    // A broken part beside the EXIF block costs that part alone.
    void brokenNeighbourKeepsTheDate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        const QStringList dated{"-DateTimeOriginal=2021:08:15 09:30:05"};
        const QByteArray jpeg = FixtureFiles::read(jpegWith(dated));
        // Puts a segment right after the two bytes of SOI, ahead of the EXIF segment, so that the
        // reader meets the broken part first. The length covers its own two bytes but not the
        // marker: the 142 bytes of the profile segment's body give 144, written 00 90.
        auto afterSoi = [&](const QByteArray &marker, const QByteArray &body) {
            const int length = 2 + int(body.size());
            return jpeg.left(2) + marker + char(length >> 8) + char(length & 0xFF) + body
                + jpeg.mid(2);
        };
        // The profile's header declares 4,000 bytes; the segment holds 128.
        QByteArray profile = QByteArray(4, '\0') + QByteArray(124, 'p');
        profile[2] = '\x0F';
        profile[3] = '\xA0';
        QTest::newRow("JPEG, colour profile cut short")
            << afterSoi("\xFF\xE2", QByteArray("ICC_PROFILE\0\x01\x01", 14) + profile)
            << "icc.jpg";
        // XMP has the same marker as EXIF, so the reader has to tell them apart by their signature
        // and go on to the next segment.
        QTest::newRow("JPEG, XMP that is no XML")
            << afterSoi("\xFF\xE1", QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
                                        + "<x:xmpmeta><rdf:RDF <<<")
            << "xmp.jpg";
        // The resource declares 0x7FFF, or 32,767 bytes, and the segment ends right there.
        QTest::newRow("JPEG, IPTC record cut short")
            << afterSoi("\xFF\xED",
                        QByteArray("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\x7F\xFF", 26))
            << "iptc.jpg";

        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString pngPath = m_dir.filePath(QStringLiteral("dated.png"));
        QVERIFY(image.save(pngPath, "PNG") && FixtureFiles::exiftool(pngPath, dated));
        const QByteArray png = FixtureFiles::read(pngPath);
        // A PNG chunk starts with its four-byte length, so the chunk begins four bytes before its
        // type. The new chunk goes in ahead of the image data, where PNG wants a profile.
        const qsizetype idat = png.indexOf("IDAT") - 4;
        QVERIFY(idat > 8);
        // After the name, its closing zero and the method byte a zlib stream would follow; the raw
        // profile bytes take its place.
        QTest::newRow("PNG, colour profile that is no zlib stream")
            << png.left(idat) + HostileFiles::pngChunk("iCCP", QByteArray("icc\0\0", 5) + profile)
                   + png.mid(idat)
            << "icc.png";
        // Older tools keep EXIF in a PNG as hex text in a compressed text chunk.
        TiffBuilder hexDated;
        hexDated.ifd0 = {TiffBuilder::ascii(0x0132, "2021:08:15 09:30:05")};
        const QByteArray exifHex = (QByteArray("Exif\0\0", 6) + hexDated.build()).toHex();
        // The layout is a heading, the number of bytes in eight columns, then lines of 72 hex
        // digits, which is 36 bytes a line. Two digits make a byte, so the hex length is halved
        // for that number.
        QByteArray text = "\nexif\n" + QByteArray::number(exifHex.size() / 2).rightJustified(8)
            + "\n";
        for (qsizetype at = 0; at < exifHex.size(); at += 72)
            text += exifHex.mid(at, 72) + "\n";
        // qCompress puts four bytes with the uncompressed size before the zlib stream. A zTXt
        // chunk has no place for them, so they are cut off.
        const QByteArray legacy = HostileFiles::pngChunk(
            "zTXt", QByteArray("Raw profile type exif\0\0", 23) + qCompress(text).mid(4));
        // This image has not been through exiftool, so the hex text is the sole place the date can
        // come from.
        const QString plainPath = m_dir.filePath(QStringLiteral("plain.png"));
        QVERIFY(image.save(plainPath, "PNG"));
        const QByteArray plain = FixtureFiles::read(plainPath);
        const qsizetype plainIdat = plain.indexOf("IDAT") - 4;
        QTest::newRow("PNG, EXIF as hex text beside a broken colour profile")
            << plain.left(plainIdat)
                   + HostileFiles::pngChunk("iCCP", QByteArray("icc\0\0", 5) + profile) + legacy
                   + plain.mid(plainIdat)
            << "legacy.png";

        TiffBuilder tiff;
        tiff.ifd0 = {TiffBuilder::ascii(0x0132, "2021:08:15 09:30:05"), {0x8773, 7, 0, {}}};
        QTest::newRow("TIFF, empty colour profile") << tiff.build() << "icc.tif";

        // heif-enc's last property (pixi, 16 bytes) becomes a colour profile of
        // four bytes that declares 4,096.
        QByteArray heif = FixtureFiles::read(makeHeif(m_dir.path(), "icc.heic", dated));
        // The size field stands four bytes before the box type. The check below makes sure it says
        // 16 before 16 bytes are replaced.
        const qsizetype pixi = heif.indexOf("pixi") - 4;
        QVERIFY(pixi > 0 && heif.mid(pixi, 4) == QByteArray("\0\0\0\x10", 4));
        // Four bytes each of size, "colr", "prof" and profile, whose bytes 00 00 10 00 declare
        // 4,096. The length stays 16, so offsets elsewhere in the file still point where they did.
        heif.replace(pixi, 16, QByteArray("\0\0\0\x10" "colr" "prof" "\0\0\x10\0", 16));
        QTest::newRow("HEIF, colour profile cut short") << heif << "icc.heic";
    }

    void brokenNeighbourKeepsTheDate()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(QStringLiteral("broken-") + name);
        QVERIFY(FixtureFiles::write(path, content));
        const QJsonObject seen = tags(path);
        // Some rows carry the date as DateTime in IFD0, which exiftool calls ModifyDate: the TIFF
        // and the PNG with hex text.
        const QString expected = seen.contains("ExifIFD:DateTimeOriginal")
            ? seen["ExifIFD:DateTimeOriginal"].toString()
            : seen["IFD0:ModifyDate"].toString();
        QCOMPARE(expected, "2021:08:15 09:30:05");
        QCOMPARE(QCoro::waitFor(ExifService().readDateTimeOriginal(path)), at(2021, 8, 15, 9, 30, 5));
    }

    void readGpsLocation_data()
    {
        QTest::addColumn<QStringList>("exiftoolArgs");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("altitude");
        const QStringList sw{"-GPSLatitude=33.8568", "-GPSLatitudeRef=S", "-GPSLongitude=70.5",
                             "-GPSLongitudeRef=W"};
        QTest::newRow("south and west") << sw << true << -33.8568 << -70.5 << std::optional<double>();
        QTest::newRow("north and east")
            << QStringList{"-GPSLatitude=48.8584", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945",
                           "-GPSLongitudeRef=E"}
            << true << 48.8584 << 2.2945 << std::optional<double>();
        // Reference 1 means below sea level, so 12.5 becomes -12.5. The # hands exiftool the
        // number as stored.
        QTest::newRow("below sea level") << sw + QStringList{"-GPSAltitude#=12.5", "-GPSAltitudeRef#=1"}
                                         << true << -33.8568 << -70.5 << std::optional<double>(-12.5);
        QTest::newRow("above sea level") << sw + QStringList{"-GPSAltitude#=12.5", "-GPSAltitudeRef#=0"}
                                         << true << -33.8568 << -70.5 << std::optional<double>(12.5);
        // Without a reference the altitude counts as above sea level, unlike a coordinate: the
        // next row lacks one reference and gives no position at all.
        QTest::newRow("altitude without ref") << sw + QStringList{"-GPSAltitude#=12.5", "-GPSAltitudeRef="}
                                              << true << -33.8568 << -70.5 << std::optional<double>(12.5);
        QTest::newRow("no longitude ref")
            << QStringList{"-GPSLatitude=33.8568", "-GPSLatitudeRef=S", "-GPSLongitude=70.5"}
            << false << 0.0 << 0.0 << std::optional<double>();
        QTest::newRow("no GPS") << QStringList{"-ModifyDate=2020:01:02 03:04:05"}
                                << false << 0.0 << 0.0 << std::optional<double>();
    }

    void readGpsLocation()
    {
        QFETCH(QStringList, exiftoolArgs);
        QFETCH(bool, found);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, altitude);
        const QString path = jpegWith(exiftoolArgs);
        QVERIFY(!path.isEmpty());
        ExifService service;
        const std::optional<GpsLocation> gps = QCoro::waitFor(service.readGpsLocation(path));
        QCOMPARE(gps.has_value(), found);
        if (!gps)
            return;
        // exiftool stores the decimals as fractions of degrees, minutes and seconds, so they can
        // come back rounded. A millionth of a degree is about 11 centimetres of latitude.
        QVERIFY(qAbs(gps->latitude() - latitude) < 1e-6);
        QVERIFY(qAbs(gps->longitude() - longitude) < 1e-6);
        QCOMPARE(gps->altitude().has_value(), altitude.has_value());
        if (altitude)
            QVERIFY(qAbs(*gps->altitude() - *altitude) < 1e-9);
    }

    // Shapes exiftool will not write, each read as exiftool reads it: rationals
    // by their declared type, a zero denominator as no number, a hemisphere
    // needed for each coordinate.
    void readGpsLocationOddValues_data()
    {
        QTest::addColumn<QByteArray>("tiff");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("altitude");
        // False where the service means to differ from exiftool; the slot then leaves out the
        // comparison with it.
        QTest::addColumn<bool>("likeExiftool");
        using R = std::vector<std::pair<quint32, quint32>>;
        // Builds an EXIF block from GPS values alone: tags 1 and 3 are the references, 2 and 4 the
        // coordinates, 6 the altitude, the numbers being of type 5, pairs of unsigned 32-bit
        // integers. The count follows the list, so a row can give fewer than three parts.
        auto block = [](const QByteArray &latRef, const R &lat, const QByteArray &lonRef,
                        const R &lon, const R &alt = {}) {
            TiffBuilder tiff;
            tiff.gps = {TiffBuilder::ascii(0x0001, latRef),
                        {0x0002, 5, quint32(lat.size()), rationals(lat)},
                        TiffBuilder::ascii(0x0003, lonRef),
                        {0x0004, 5, quint32(lon.size()), rationals(lon)}};
            if (!alt.empty())
                tiff.gps.push_back({0x0006, 5, 1, rationals(alt)});
            return tiff.build();
        };
        // 48 + 51/60 + 30.24/3600 is 48.8584, and the next line's 2 + 17/60 + 40.2/3600 is 2.2945.
        const R paris{{48, 1}, {51, 1}, {302400, 10000}};
        const R eiffel{{2, 1}, {17, 1}, {402000, 10000}};
        const std::optional<double> none;
        // Read as a signed 32-bit number, 2,564,660,003 would be -1,730,307,293 and the latitude
        // too small. Unsigned it stands for 25.6466 seconds.
        QTest::newRow("numerator above 2^31")
            << block("N", {{48, 1}, {51, 1}, {2564660003u, 100000000}}, "E", eiffel) << true
            << 48 + 51 / 60.0 + 25.64660003 / 3600 << 2 + 17 / 60.0 + 40.2 / 3600 << none << true;
        QTest::newRow("0/0 and empty references")
            << block("", {{0, 0}, {0, 0}, {0, 0}}, "", {{0, 0}, {0, 0}, {0, 0}}) << false << 0.0
            << 0.0 << none << true;
        // One part without a value spoils the coordinate, and with it the position; dropping the
        // minutes would give a place that is wrong by up to a degree.
        QTest::newRow("a minute over zero")
            << block("N", paris, "E", {{2, 1}, {17, 0}, {42, 1}}) << false << 0.0 << 0.0 << none
            << true;
        // exiftool takes any reference but "S" and "W" as north and east; an
        // unknown hemisphere is no position here.
        QTest::newRow("empty references") << block("", paris, "", eiffel) << false << 0.0 << 0.0
                                          << none << false;
        QTest::newRow("reference that is no hemisphere")
            << block("N", paris, "X", eiffel) << false << 0.0 << 0.0 << none << false;
        QTest::newRow("lower-case references")
            << block("s", paris, "w", eiffel) << true << -48.8584 << -(2 + 17 / 60.0 + 40.2 / 3600)
            << none << true;
        // Two parts suffice: 303/10 is 30.3 minutes, and 48 + 30.3/60 = 48.505.
        QTest::newRow("degrees and minutes only")
            << block("N", {{48, 1}, {303, 10}}, "E", eiffel) << true << 48.505
            << 2 + 17 / 60.0 + 40.2 / 3600 << none << true;
        // An altitude that is no number is left out, while the position stands without it.
        QTest::newRow("altitude over zero")
            << block("N", paris, "E", eiffel, {{5, 0}}) << true << 48.8584
            << 2 + 17 / 60.0 + 40.2 / 3600 << none << true;
        QTest::newRow("altitude above 2^31")
            << block("N", paris, "E", eiffel, {{3000000000u, 1000000}}) << true << 48.8584
            << 2 + 17 / 60.0 + 40.2 / 3600 << std::optional<double>(3000.0) << true;
        // exiftool shows any number; a latitude past the pole is no place.
        QTest::newRow("latitude past the pole")
            << block("N", {{95, 1}, {0, 1}, {0, 1}}, "E", eiffel) << false << 0.0 << 0.0 << none
            << false;
    }

    void readGpsLocationOddValues()
    {
        QFETCH(QByteArray, tiff);
        QFETCH(bool, found);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, altitude);
        QFETCH(bool, likeExiftool);
        static int counter = 0;
        const QString path = m_dir.filePath(QStringLiteral("odd-%1.jpg").arg(++counter));
        const QByteArray jpeg = FixtureFiles::read(FixtureFiles::makeJpeg(m_dir.path(), "plain.jpg"));
        QVERIFY(FixtureFiles::write(path, withExifSegment(jpeg, tiff)));
        const std::optional<GpsLocation> gps = QCoro::waitFor(ExifService().readGpsLocation(path));
        QCOMPARE(gps.has_value(), found);
        if (gps) {
            QVERIFY(qAbs(gps->latitude() - latitude) < 1e-9);
            QVERIFY(qAbs(gps->longitude() - longitude) < 1e-9);
            QCOMPARE(gps->altitude().has_value(), altitude.has_value());
            if (altitude)
                QVERIFY(qAbs(*gps->altitude() - *altitude) < 1e-9);
        }
        if (!likeExiftool)
            return;
        const QJsonObject seen = tags(path);
        const QJsonValue lat = seen["Composite:GPSLatitude"];
        const QJsonValue lon = seen["Composite:GPSLongitude"];
        // A missing composite is no number in JSON, so exiftool has to agree on whether there is a
        // position before the values are compared.
        QCOMPARE(lat.isDouble() && lon.isDouble(), found);
        if (gps) {
            QVERIFY(qAbs(gps->latitude() - lat.toDouble()) < 1e-9);
            QVERIFY(qAbs(gps->longitude() - lon.toDouble()) < 1e-9);
        }
    }

    // The EXIF item of a HEIF file begins with the offset of its TIFF header.
    void heifExifItem_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("tiff");
        const QByteArray tiff("MM\0*\0\0\0\x08\0\0", 10);
        QTest::newRow("offset past Exif") << QByteArray("\0\0\0\x06Exif\0\0", 10) + tiff << tiff;
        QTest::newRow("offset 0, header next") << QByteArray(4, '\0') + tiff << tiff;
        // The offset leads to "Exif" instead of the header, six bytes short of it. The block
        // handed back still has to start with "MM".
        QTest::newRow("offset 0, Exif before the header")
            << QByteArray("\0\0\0\0Exif\0\0", 10) + tiff << tiff;
        // 0x7F000000 lies far beyond the item. The header right after the offset must be found all
        // the same.
        QTest::newRow("offset past the end") << QByteArray("\x7F\0\0\0", 4) + tiff << tiff;
        QTest::newRow("no header") << QByteArray("\0\0\0\x06Exif\0\0nothing here") << QByteArray();
        // Two bytes cannot hold the four-byte offset, so the answer has to be empty.
        QTest::newRow("too short") << QByteArray("\0\0", 2) << QByteArray();
    }

    void heifExifItem()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, tiff);
        QCOMPARE(HeifExifBlock::tiffOfItem(item), tiff);
    }

    // Files a folder may hold that are no images, or are broken ones: every read
    // gives nothing, promptly, and never takes the program down.
    void hostileFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray jpeg = FixtureFiles::read(FixtureFiles::makeJpeg(m_dir.path(), "base.jpg"));
        TiffBuilder dated;
        dated.ifd0 = {TiffBuilder::ascii(0x0132, "2020:01:02 03:04:05")};
        const QByteArray good = dated.build();

        QByteArray outside = good;
        outside[7] = '\x7F'; // IFD0 far past the end of the block
        // Offset 8 is this directory itself, and both the Exif pointer and the link to the next
        // directory name it. A reader that follows either without a limit would go round for good.
        QByteArray selfPointing("MM\0*\0\0\0\x08", 8);
        TiffBuilder::appendShort(selfPointing, 1);
        selfPointing += QByteArray("\x87\x69\0\x04\0\0\0\x01\0\0\0\x08", 12); // Exif IFD = IFD0
        TiffBuilder::appendLong(selfPointing, 8); // next IFD = itself
        QByteArray valueOutside = good;
        // Eight bytes of header, two of entry count, eight to the entry's value field, then its
        // fourth byte: index 21.
        valueOutside[8 + 2 + 8 + 3] = '\x70'; // the date's offset points past the end
        QByteArray app1TooLong = withExifSegment(jpeg, good);
        // Byte 4 is the high half of the first segment's length, after SOI and the marker. 0x7F
        // makes that length at least 32,512.
        app1TooLong[4] = '\x7F';
        QByteArray loopingMovie;
        loopingMovie += QByteArray("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);
        loopingMovie += QByteArray("\0\0\0\x08moov", 8);
        loopingMovie += QByteArray("\0\0\0\0mdat", 8); // size 0: "to the end", again and again
        // Size 1 says that a 64-bit size follows, and that one is 0, so a reader that steps on by
        // the size stays in place.
        loopingMovie += QByteArray("\0\0\0\x01uuid\0\0\0\0\0\0\0\0", 16);

        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("text") << QByteArray("Not a picture at all.\n");
        QTest::newRow("SOI only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("truncated header") << jpeg.left(40);
        QTest::newRow("truncated EXIF segment") << withExifSegment(jpeg, good).left(30);
        QTest::newRow("APP1 longer than the file") << app1TooLong;
        QTest::newRow("IFD0 outside the block") << withExifSegment(jpeg, outside);
        QTest::newRow("value outside the block") << withExifSegment(jpeg, valueOutside);
        QTest::newRow("IFD pointing at itself") << withExifSegment(jpeg, selfPointing);
        QTest::newRow("garbage after Exif") << withExifSegment(jpeg, QByteArray(64, '\xAB'));
        QTest::newRow("movie named .jpg") << loopingMovie;
        const QByteArray pngHead = HostileFiles::hugePng().left(33); // signature and IHDR
        // The chunk declares nearly 2 GiB and has 20 bytes behind it, so the reader must not take
        // the declared length at its word.
        QTest::newRow("PNG EXIF chunk past the end")
            << pngHead + HostileFiles::be32(0x7FFFFFF0) + "eXIf" + good.left(20);
        // An empty chunk is twelve bytes, so this is about 1.2 MB without image data or end. Going
        // through it must stay within the slot's time limit.
        QTest::newRow("PNG of endless empty chunks")
            << pngHead + HostileFiles::pngChunk("tEXt", {}).repeated(100000);
        QTest::newRow("WebP EXIF chunk past the end")
            << QByteArray("RIFF\xFF\xFF\xFF\x7FWEBP", 12) + "EXIF" + HostileFiles::le32(0x7FFFFFF0)
                   + good.left(20);
        QTest::newRow("HEIF whose metadata box is cut short") << HostileFiles::truncatedHeif();
    }

    void hostileFilesGiveNothing()
    {
        QFETCH(QByteArray, content);
        // The name says JPEG for all the rows, so what the file is has to come from its content.
        const QString path = m_dir.filePath(QStringLiteral("hostile.jpg"));
        QVERIFY(FixtureFiles::write(path, content));
        ExifService service;
        QElapsedTimer clock;
        clock.start();
        const auto date = QCoro::waitFor(service.readDateTimeOriginal(path));
        const auto gps = QCoro::waitFor(service.readGpsLocation(path));
        QVERIFY2(clock.elapsed() < 10000, "a read of a hostile file took too long");
        QVERIFY(!gps);
        // A block whose date sits outside it may still be half-readable; what
        // matters is that nothing wrong comes out of it.
        if (date)
            QCOMPARE(*date, *at(2020, 1, 2, 3, 4, 5));
        QCOMPARE(FixtureFiles::read(path), content);
    }

    // The date and the position come from one pass over the file; a file
    // changed in place since (same size, same inode) must be read afresh.
    void readsAgainAfterChangeInPlace()
    {
        const QString path = jpegWith({"-DateTimeOriginal=2021:08:15 09:30:05"});
        ExifService service;
        QCOMPARE(QCoro::waitFor(service.readDateTimeOriginal(path)), at(2021, 8, 15, 9, 30, 5));
        QByteArray bytes = FixtureFiles::read(path);
        const qsizetype at2021 = bytes.indexOf("2021:08:15 09:30:05");
        QVERIFY(at2021 > 0);
        bytes.replace(at2021, 4, "2022");
        // ReadWrite opens the existing file without emptying or replacing it, which keeps the
        // inode; four digits for four keep the size.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // The same service object is asked again, so an answer it had kept from before would come
        // out as 2021 here.
        QCOMPARE(QCoro::waitFor(service.readDateTimeOriginal(path)), at(2022, 8, 15, 9, 30, 5));
        QVERIFY(!QCoro::waitFor(service.readGpsLocation(path)));
    }

    void missingFileGivesNothing()
    {
        ExifService service;
        const QString path = m_dir.filePath(QStringLiteral("does-not-exist.jpg"));
        QVERIFY(!QCoro::waitFor(service.readDateTimeOriginal(path)));
        QVERIFY(!QCoro::waitFor(service.readGpsLocation(path)));
    }

    // `called` says whether the service may ask the native side at all, `found` whether a result
    // comes back. The path is made up and need not exist, as the reply is scripted.
    void readImageMetadata_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<ChannelReply>("reply");
        QTest::addColumn<bool>("called");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap full{{"headline", "Title"}, {"caption", "Caption"}, {"description", "Desc"}};
        QTest::newRow("png is sent") << "a.png" << ChannelReply::success(full) << true << true << full;
        QTest::newRow("upper-case JPG") << "a.JPG" << ChannelReply::success(full) << true << true << full;
        QTest::newRow("only caption") << "a.heic"
                                      << ChannelReply::success(QVariantMap{{"caption", "C"}})
                                      << true << true << QVariantMap{{"caption", "C"}};
        // An empty map, a null reply, an error and a call that is not implemented end as no
        // metadata, not as metadata with empty fields.
        QTest::newRow("empty map") << "a.tif" << ChannelReply::success(QVariantMap{}) << true
                                   << false << QVariantMap{};
        QTest::newRow("null reply") << "a.tiff" << ChannelReply::success() << true << false
                                    << QVariantMap{};
        QTest::newRow("error reply") << "a.jpeg" << ChannelReply::error("READ_ERROR", "no")
                                     << true << false << QVariantMap{};
        QTest::newRow("not implemented") << "a.heif" << ChannelReply::notImplemented() << true
                                         << false << QVariantMap{};
        // The scripted reply is a full one, so a result here would show that the file type had not
        // been checked first.
        QTest::newRow("gif is not sent") << "a.gif" << ChannelReply::success(full) << false
                                         << false << QVariantMap{};
        QTest::newRow("webp is not sent") << "a.webp" << ChannelReply::success(full) << false
                                          << false << QVariantMap{};
    }

    void readImageMetadata()
    {
        QFETCH(QString, fileName);
        QFETCH(ChannelReply, reply);
        QFETCH(bool, called);
        QFETCH(bool, found);
        QFETCH(QVariantMap, expected);
        ScriptedTransport transport;
        transport.nextReply = reply;
        NativeChannel::instance().install(&transport);
        const QString path = QStringLiteral("/photos/") + fileName;
        const auto metadata = QCoro::waitFor(ExifService().readImageMetadata(path));
        // The transport is a local variable, and a failed check returns from the function. Taking
        // it out before the checks keeps the channel from holding a pointer to an object that is
        // gone.
        NativeChannel::instance().install(nullptr);

        QCOMPARE(transport.calls.size(), called ? 1 : 0);
        if (called) {
            QCOMPARE(transport.calls[0].method, QStringLiteral("readImageMetadata"));
            QCOMPARE(transport.calls[0].argument.typeId(), QMetaType::QString);
            QCOMPARE(transport.calls[0].argument.toString(), path);
        }
        QCOMPARE(metadata.has_value(), found);
        if (!metadata)
            return;
        // A key missing from the reply must give an absent field, not an empty text: with
        // "caption" alone, headline and description stay unset.
        auto field = [&](const char *key) {
            return expected.contains(key) ? std::optional<QString>(expected[key].toString())
                                          : std::nullopt;
        };
        QCOMPARE(metadata->headline, field("headline"));
        QCOMPARE(metadata->caption, field("caption"));
        QCOMPARE(metadata->description, field("description"));
    }
};

} // namespace tarvik_tests::exif_read_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::exif_read_test::ExifReadTest)
#include "exif_read_test.moc"
