/*
 * Checks that ExifService changes dates and GPS positions in a JPEG without disturbing other data,
 * and that it refuses files it cannot change. A typical test makes a photo on disk, runs a write,
 * then reads the file again with exiftool, with the service's own readers or as raw bytes, so a
 * write is judged by what it left on disk. The helpers at the top cut a JPEG into its EXIF block
 * and the rest, which lets the tests compare the two separately. Refusal tests work in a directory
 * of their own and also compare its listing, to catch leftover temporary files. Image metadata
 * that goes through the native channel is tested against a scripted transport instead of a file.
 */
#include "exif_test_files.h"
#include "services/metadata/exif_service.h"
#include "services/platform/native_channel.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <exiv2/exiv2.hpp>

#include <sys/stat.h>

namespace tarvik_tests::exif_write_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ExifTestFiles;

namespace {

// Built without a time zone, so it is local time. july4Text is the same moment in EXIF's colon
// form; the two must be changed together.
const QDateTime july4(QDate(2019, 7, 4), QTime(14, 0));
const QString july4Text = QStringLiteral("2019:07:04 14:00:00");

// The TIFF byte order of the first EXIF segment ("MM" or "II").
QByteArray exifByteOrder(const QByteArray &jpeg)
{
    // The explicit length 6 keeps the two NUL bytes in the search pattern; without it the literal
    // would end after "Exif". The byte order mark is the first thing in the TIFF block, directly
    // after those six bytes.
    const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    return at < 0 ? QByteArray() : jpeg.mid(at + 6, 2);
}

// The file without its first EXIF segment: what a rewrite must leave alone.
QByteArray withoutExifSegment(const QByteArray &jpeg)
{
    // The marker takes two bytes and the length field two more, so the segment starts four bytes
    // before "Exif". The check below for less than 4 covers both "not found" (-1) and a match too
    // near the start to have a marker and length before it.
    const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (at < 4)
        return jpeg;
    // The length is big-endian and counts its own two bytes but not the marker. With "Exif" at 6
    // and a length of 100, the segment spans bytes 2 to 103, and the result is left(2) plus
    // mid(104). The uchar casts matter because a plain char of 0x80 or more may be negative and
    // would spoil the sum.
    const int length = (uchar(jpeg[at - 2]) << 8) | uchar(jpeg[at - 1]);
    return jpeg.left(at - 4) + jpeg.mid(at - 2 + length);
}

// The TIFF block of the first EXIF segment.
QByteArray exifTiff(const QByteArray &jpeg)
{
    const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (at < 4)
        return {};
    const int length = (uchar(jpeg[at - 2]) << 8) | uchar(jpeg[at - 1]);
    // The length includes its own two bytes and the six of "Exif\0\0"; the remainder is the TIFF
    // block.
    return jpeg.mid(at + 6, length - 2 - 6);
}

// Compares position by position and counts a difference in size as that many differing bytes.
// Bytes inserted in the middle shift what follows and so give a high count, which is why a low
// count shows that data stayed at its offsets.
int differingBytes(const QByteArray &a, const QByteArray &b)
{
    int count = int(qAbs(a.size() - b.size()));
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    return count;
}

// Hidden and System are included so that dot-named temporary files show up, and so that a named
// pipe is listed, which QDir leaves out otherwise.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The tests share m_dir, so each picks file names that do not clash with another test's. Tests
// that compare a whole directory listing create their own QTemporaryDir, because m_dir also holds
// the thumbnail, the maker note and other tests' photos.
class ExifWriteTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the small JPEG that cameraPhoto() embeds and verifyCameraDataKept() compares with
    // byte for byte. Set in initTestCase(), before any test needs it.
    QString m_thumbnail;

    // A camera-like photo: maker notes, model, exposure, a thumbnail,
    // Orientation 6 and a position with altitude and time stamp.
    QString cameraPhoto(const QString &name, const QStringList &extra = {})
    {
        // Returns an empty path when exiftool fails, so callers check it first. The capture date
        // (2018) differs from ModifyDate (2019) and CreateDate is not set at all; the tests rely
        // on this to see which date was copied and that a missing one is added.
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name, {320, 240});
        const QString makerNote = m_dir.filePath(QStringLiteral("makernote.bin"));
        FixtureFiles::write(makerNote, QByteArray("\0\x01\0\x10\0\x04\0\0\0\x01\x80\0\x02\x13\0\0\0\0", 18));
        // For exiftool, "#=" sets the raw number instead of the readable form, and "<=" takes the
        // value from a file. Arguments in `extra` come last.
        const bool ok = FixtureFiles::exiftool(path, QStringList{
            "-Make=Canon", "-Model=Canon EOS 5D", "-ExposureTime=1/250", "-FNumber=5.6",
            "-Orientation#=6", "-DateTimeOriginal=2018:05:01 10:00:00",
            "-ModifyDate=2019:01:01 00:00:00", "-GPSLatitude#=48.8584", "-GPSLatitudeRef=N",
            "-GPSLongitude#=2.2945", "-GPSLongitudeRef=E", "-GPSAltitude#=35",
            "-GPSAltitudeRef#=0", "-GPSTimeStamp=10:00:00", "-GPSDateStamp=2018:05:01",
            "-GPSMapDatum=WGS-84", "-MakerNotes<=" + makerNote,
            "-ThumbnailImage<=" + m_thumbnail} + extra);
        return ok ? path : QString();
    }

    QByteArray thumbnailOf(const QString &path)
    {
        // With -b exiftool prints the thumbnail's bytes unchanged, so they can be compared with
        // the source file.
        return FixtureFiles::exiftoolOutput({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), path});
    }

    // What must survive any of our writes, as exiftool reads it.
    void verifyCameraDataKept(const QJsonObject &after, const QString &path)
    {
        // Read as double because 2147484179 is above the largest int, 2147483647, and toInt()
        // would give its default. A failing check here returns from this helper only; the test is
        // marked as failed but its body goes on.
        QCOMPARE(after["Canon:CanonModelID"].toDouble(), 2147484179.0);
        QCOMPARE(after["IFD0:Model"].toString(), QStringLiteral("Canon EOS 5D"));
        QCOMPARE(after["IFD0:Make"].toString(), QStringLiteral("Canon"));
        QCOMPARE(after["ExifIFD:ExposureTime"].toDouble(), 0.004);
        QCOMPARE(after["ExifIFD:FNumber"].toDouble(), 5.6);
        QCOMPARE(after["IFD0:Orientation"].toInt(), 6);
        QCOMPARE(thumbnailOf(path), FixtureFiles::read(m_thumbnail));
        // Decoding the picture shows that the JPEG structure around the EXIF block still holds
        // together.
        QVERIFY(!QImage(path).isNull());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so nothing the code stores there mixes with the
        // user's real data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_thumbnail = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("thumbnail.jpg"), {40, 30});
        QVERIFY(!m_thumbnail.isEmpty());
    }

    void writeDatesKeepsEverythingElse()
    {
        const QString path = cameraPhoto(QStringLiteral("dates.jpg"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = FixtureFiles::read(path);

        // The service is a temporary, which lives until the end of the full expression; waitFor()
        // returns only when the write is done, so the object outlasts it.
        QVERIFY(QCoro::waitFor(ExifService().writeDates(ownStep, path, july4)).success());

        const QJsonObject after = tags(path);
        QCOMPARE(after["IFD0:ModifyDate"].toString(), july4Text);
        QCOMPARE(after["ExifIFD:DateTimeOriginal"].toString(), july4Text);
        // The photo had no CreateDate, so here the tag has been added, not just overwritten.
        QCOMPARE(after["ExifIFD:CreateDate"].toString(), july4Text);
        verifyCameraDataKept(after, path);
        QCOMPARE(after["Composite:GPSLatitude"].toDouble(), 48.8584);
        QCOMPARE(after["Composite:GPSLongitude"].toDouble(), 2.2945);
        QCOMPARE(after["GPS:GPSAltitude"].toDouble(), 35.0);
        QCOMPARE(after["GPS:GPSTimeStamp"].toString(), QStringLiteral("10:00:00"));
        // Outside the EXIF segment the file must be identical to the byte, which rules out
        // recompression or lost segments.
        QCOMPARE(withoutExifSegment(FixtureFiles::read(path)), withoutExifSegment(before));
        // The filter skips the other files in the shared directory but would still catch a
        // leftover whose name contains "dates".
        QCOMPARE(entries(m_dir.path()).filter(QStringLiteral("dates")), QStringList{"dates.jpg"});

        ExifService service;
        QCOMPARE(QCoro::waitFor(service.readDateTimeOriginal(path)), std::optional(july4));
    }

    // The sign of a coordinate goes into its reference letter and the rationals hold the magnitude
    // as degrees, minutes and ten-thousandths of a second.
    void writeGpsLocation_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("altitude");
        QTest::addColumn<QString>("latitudeRef");
        QTest::addColumn<QByteArray>("latitudeRationals");
        QTest::addColumn<QString>("longitudeRef");
        QTest::addColumn<QStringList>("gpsTags");
        const QStringList fourTags{"GPSLatitude", "GPSLatitudeRef", "GPSLongitude",
                                   "GPSLongitudeRef", "GPSVersionID"};
        // Altitude and its reference come as a pair: both are expected when an altitude is given,
        // neither when it is not.
        const QStringList sixTags = QStringList(fourTags) << "GPSAltitude" << "GPSAltitudeRef";
        // 33.8568 gives 33 degrees; 0.8568 * 60 = 51.408 gives 51 minutes; 0.408 * 60 = 24.48
        // seconds, stored as 244800/10000. The negative latitude becomes "S".
        QTest::newRow("Sydney, below sea level")
            << -33.8568 << 151.2153 << std::optional<double>(-3.2) << "S"
            << rationals({{33, 1}, {51, 1}, {244800, 10000}}) << "E" << sixTags;
        // 0.8584 * 60 = 51.504 and 0.504 * 60 = 30.24, hence 302400/10000. The photo's old
        // altitude must go, not stay beside the new position.
        QTest::newRow("west, no altitude")
            << 48.8584 << -2.2945 << std::optional<double>() << "N"
            << rationals({{48, 1}, {51, 1}, {302400, 10000}}) << "W" << fourTags;
        // Zero is a real value: the altitude tags are still written, and coordinates of 0 take "N"
        // and "E".
        QTest::newRow("equator, zero altitude")
            << 0.0 << 0.0 << std::optional<double>(0.0) << "N"
            << rationals({{0, 1}, {0, 1}, {0, 10000}}) << "E" << sixTags;
    }

    void writeGpsLocation()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, altitude);
        QFETCH(QString, latitudeRef);
        QFETCH(QByteArray, latitudeRationals);
        QFETCH(QString, longitudeRef);
        QFETCH(QStringList, gpsTags);
        const QString path = cameraPhoto(QStringLiteral("gps.jpg"));
        QVERIFY(!path.isEmpty());

        QCoro::waitFor(ExifService().writeGpsLocation(ownStep, path, GpsLocation(latitude, longitude, altitude)));

        const QJsonObject after = tags(path);
        // tagsInGroup() returns its names sorted, so the expected list has to be sorted as well.
        gpsTags.sort();
        // The old altitude, time stamp and datum are gone; the version is the standard's.
        QCOMPARE(tagsInGroup(after, QStringLiteral("GPS")), gpsTags);
        QCOMPARE(after["GPS:GPSLatitudeRef"].toString(), latitudeRef);
        QCOMPARE(after["GPS:GPSLongitudeRef"].toString(), longitudeRef);
        // The expected bytes are big-endian, so this comparison holds only while the photo's block
        // is "MM".
        QCOMPARE(rawTag(path, QStringLiteral("GPSLatitude")), latitudeRationals);
        // A ten-thousandth of a second is about 2.8e-8 degrees, so rounding to it stays well
        // inside this tolerance.
        QVERIFY(qAbs(after["Composite:GPSLatitude"].toDouble() - latitude) < 1e-6);
        QVERIFY(qAbs(after["Composite:GPSLongitude"].toDouble() - longitude) < 1e-6);
        if (altitude) {
            // The reference carries the sign, 1 for below sea level, and the value is unsigned:
            // -3.2 becomes reference 1 and 3200/1000.
            QCOMPARE(after["GPS:GPSAltitudeRef"].toInt(), *altitude < 0 ? 1 : 0);
            const auto thousandths = quint32(qRound(qAbs(*altitude) * 1000));
            QCOMPARE(rawTag(path, QStringLiteral("GPSAltitude")), rationals({{thousandths, 1000}}));
        }
        // The dates take the capture date, as they would after any date write.
        const QString capture = QStringLiteral("2018:05:01 10:00:00");
        // ModifyDate was 2019 and CreateDate was absent, so both checks fail unless the capture
        // date was really copied to them.
        QCOMPARE(after["IFD0:ModifyDate"].toString(), capture);
        QCOMPARE(after["ExifIFD:DateTimeOriginal"].toString(), capture);
        QCOMPARE(after["ExifIFD:CreateDate"].toString(), capture);
        verifyCameraDataKept(after, path);

        const auto read = QCoro::waitFor(ExifService().readGpsLocation(path));
        QVERIFY(read);
        QVERIFY(qAbs(read->latitude() - latitude) < 1e-6);
        QVERIFY(qAbs(read->longitude() - longitude) < 1e-6);
        QCOMPARE(read->altitude().has_value(), altitude.has_value());
    }

    // The block is changed where it lies: a date write touches the three date
    // values alone; a first position adds its directory after the old data and
    // re-points one offset, so every old byte but that offset stays.
    void blockIsPatchedWhereItLies()
    {
        const QString path = cameraPhoto(QStringLiteral("patched.jpg"));
        QVERIFY(!path.isEmpty());
        // With its zone already written, a date write has nothing to add.
        QVERIFY(FixtureFiles::exiftool(path, {"-GPS:all=", "-CreateDate=2018:05:01 10:00:00",
                                              "-OffsetTime=+00:00", "-OffsetTimeOriginal=+00:00",
                                              "-OffsetTimeDigitized=+00:00"}));
        // Only the TIFF blocks are compared, since offsets inside them count from the block's own
        // start.
        const QByteArray before = exifTiff(FixtureFiles::read(path));
        QVERIFY(!before.isEmpty());

        QVERIFY(ExifService::writeDatesNow(ownStep, path, july4).success());
        const QByteArray dated = exifTiff(FixtureFiles::read(path));
        QCOMPARE(dated.size(), before.size());
        // A date such as "2019:07:04 14:00:00" has 19 characters and there are three of them. It
        // is an upper limit, because some characters are the same in the old and new dates.
        QVERIFY(differingBytes(before, dated) <= 3 * 19);

        // The three dates already equal the capture date by now, so copying it again alters no
        // bytes and any difference comes from the position.
        QVERIFY(ExifService::writeGpsLocationNow(ownStep, path, GpsLocation(1.5, 2.5, 3)).success());
        const QByteArray placed = exifTiff(FixtureFiles::read(path));
        QVERIFY(placed.size() > dated.size());
        // Cut to the old size so that the growth itself is not counted. Four bytes is the size of
        // one TIFF offset.
        QVERIFY(differingBytes(dated, placed.left(dated.size())) <= 4);
        const QJsonObject after = tags(path);
        QCOMPARE(after["GPS:GPSVersionID"].toString(), QStringLiteral("2 3 0 0"));
        // The stored value includes the terminating NUL, hence two bytes for one letter.
        QCOMPARE(rawTag(path, QStringLiteral("GPSLatitudeRef")), QByteArray("N\0", 2));
        QCOMPARE(after["GPS:GPSAltitudeRef"].toInt(), 0);
        verifyCameraDataKept(after, path);
        const QByteArray validation = FixtureFiles::exiftoolOutput(
            {QStringLiteral("-validate"), QStringLiteral("-warning"), QStringLiteral("-a"), path});
        // Only warnings that mention GPS fail the test; the hand-made photo may draw others.
        QVERIFY2(!validation.contains("GPS"), validation.constData());
    }

    // Two tags that share their value's bytes cannot be changed one at a time:
    // the check of the new block finds the other one changed and refuses.
    void changeOfAnotherTagIsRefused()
    {
        // Both strings take 20 bytes with their NUL, more than the four that fit in an entry, so
        // each entry holds an offset to its value. That is what makes sharing possible.
        TiffBuilder shared;
        shared.ifd0 = {TiffBuilder::ascii(0x010E, "2001:01:01 01:01:01"),
                       TiffBuilder::ascii(0x0132, "2001:01:01 01:01:01")};
        // An entry's value field follows the 8-byte header, the 2-byte count and 8 bytes of tag,
        // type and count, so it is at 18 for the first entry and at 30 for the second. build()
        // puts the strings at 38 and 58; after the replacement below both entries say 58.
        QByteArray tiff = shared.build();
        // ImageDescription's value offset (entry 0) made DateTime's.
        tiff.replace(8 + 2 + 8, 4, tiff.mid(8 + 2 + 12 + 8, 4));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.jpg"));
        const QByteArray jpeg = FixtureFiles::read(
            FixtureFiles::makeJpeg(dir.path(), QStringLiteral("plain.jpg")));
        QVERIFY(FixtureFiles::write(path, withExifSegment(jpeg, tiff)));
        const QByteArray before = FixtureFiles::read(path);

        const ExifWriteResult result = ExifService::writeDatesNow(ownStep, path, july4);
        QVERIFY(!result.success());
        // The error must name the tag that would have changed unasked, not the date tag that was
        // meant to change.
        QVERIFY2(result.error().contains(QStringLiteral("Exif.Image.ImageDescription")),
                 qPrintable(result.error()));
        QCOMPARE(FixtureFiles::read(path), before);
        QCOMPARE(entries(dir.path()), QStringList({"plain.jpg", "shared.jpg"}));
    }

    void writeGpsLocationWithoutDateLeavesDatesAbsent()
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("undated.jpg"));
        // Gives the file an EXIF block that has no capture date, so there is nothing to copy to
        // the date tags.
        QVERIFY(FixtureFiles::exiftool(path, {"-Orientation#=3"}));
        QCoro::waitFor(ExifService().writeGpsLocation(ownStep, path, GpsLocation(10, 20)));
        const QJsonObject after = tags(path);
        QVERIFY(!after.contains("IFD0:ModifyDate"));
        QVERIFY(!after.contains("ExifIFD:DateTimeOriginal"));
        QCOMPARE(after["IFD0:Orientation"].toInt(), 3);
        QCOMPARE(after["Composite:GPSLatitude"].toDouble(), 10.0);
    }

    void jpegWithoutExifGainsBlockAfterSoi()
    {
        // The upper-case extension is deliberate input: it must be accepted like ".jpg".
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("bare.JPG"));
        const QByteArray before = FixtureFiles::read(path);
        // Makes sure the file starts without EXIF; otherwise the test would exercise a change to
        // an existing block.
        QCOMPARE(before.indexOf("Exif"), -1);

        const ExifWriteResult result = QCoro::waitFor(ExifService().writeDates(ownStep, path, july4));
        QVERIFY2(result.success(), qPrintable(result.error()));

        const QByteArray after = FixtureFiles::read(path);
        // FF D8 is the start of the image and FF E1 the EXIF segment's marker, so the new segment
        // comes before everything else.
        QCOMPARE(after.left(4), QByteArray("\xFF\xD8\xFF\xE1", 4));
        // Bytes 4 and 5 are the segment length. A block created from nothing is big-endian.
        QCOMPARE(after.mid(6, 8), QByteArray("Exif\0\0MM", 8));
        const int length = (uchar(after[4]) << 8) | uchar(after[5]);
        // The length counts from byte 4, where it is stored, so the old content after the start
        // marker must resume at 4 + length.
        QCOMPARE(after.mid(4 + length), before.mid(2));
        QVERIFY(!QImage(path).isNull());
        QCOMPARE(tags(path)["ExifIFD:DateTimeOriginal"].toString(), july4Text);
    }

    void littleEndianStaysLittleEndian()
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("intel.jpg"));
        QVERIFY(FixtureFiles::exiftool(path, {"-ExifByteOrder=Little-endian", "-Model=Test",
                                "-DateTimeOriginal=2001:01:01 01:01:01"}));
        // Confirms the starting state; without it the later checks could pass or fail for the
        // wrong reason.
        QCOMPARE(exifByteOrder(FixtureFiles::read(path)), QByteArray("II"));
        QCoro::waitFor(ExifService().writeDates(ownStep, path, july4));
        QCOMPARE(exifByteOrder(FixtureFiles::read(path)), QByteArray("II"));
        // A position is added to a block without a GPS directory, so new structures, not just
        // replaced text, have to follow the existing byte order.
        QCoro::waitFor(ExifService().writeGpsLocation(ownStep, path, GpsLocation(-1.5, -2.5, 7)));
        QCOMPARE(exifByteOrder(FixtureFiles::read(path)), QByteArray("II"));
        const QJsonObject after = tags(path);
        QCOMPARE(after["ExifIFD:DateTimeOriginal"].toString(), july4Text);
        QCOMPARE(after["IFD0:Model"].toString(), QStringLiteral("Test"));
        QCOMPARE(after["Composite:GPSLatitude"].toDouble(), -1.5);
    }

    // Nothing that is not a writable JPEG is ever touched, no temporary file is
    // left behind, and both writes say why (a part of the reason; empty: any).
    void leavesFileUnchanged_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = FixtureFiles::read(FixtureFiles::makeJpeg(m_dir.path(), QStringLiteral("source.jpg")));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString pngPath = m_dir.filePath(QStringLiteral("source.png"));
        image.save(pngPath);
        TiffBuilder dated;
        dated.ifd0 = {TiffBuilder::ascii(0x0132, "2020:01:02 03:04:05")};
        const QByteArray good = dated.build();
        QByteArray outside = good;
        // The last byte of the IFD0 offset goes from 8 to 127, while the block is only 46 bytes
        // long: 8 of header, 18 of directory and 20 of text.
        outside[7] = '\x7F';
        QByteArray gpsOutside = good;
        TiffBuilder withGps;
        withGps.ifd0 = dated.ifd0;
        withGps.gps = {TiffBuilder::ascii(0x0001, "N")};
        gpsOutside = withGps.build();
        // build() adds the GPS pointer after the date entry, so its value starts at 8 + 2 + 12 + 8
        // = 30 and its low byte is at 33. The offset changes from 38 to 112 in a block of 76
        // bytes.
        gpsOutside[8 + 2 + 12 + 8 + 3] = '\x70'; // the GPS IFD pointer runs off the end
        QByteArray app1TooLong = withExifSegment(jpeg, good);
        // Byte 4 is the high byte of the segment length, as the segment follows the two-byte start
        // marker. The length goes from 54 (0x0036) to 32566 (0x7F36).
        app1TooLong[4] = '\x7F';

        // Both links in this directory hold 8, its own position, so code that follows them without
        // remembering where it has been would never finish.
        QByteArray selfPointing("MM\0*\0\0\0\x08", 8);
        TiffBuilder::appendShort(selfPointing, 1);
        selfPointing += QByteArray("\x87\x69\0\x04\0\0\0\x01\0\0\0\x08", 12); // Exif IFD = IFD0
        TiffBuilder::appendLong(selfPointing, 8);                                  // next IFD = itself

        QTest::newRow("PNG named .jpg") << "png.jpg" << FixtureFiles::read(pngPath)
            << 0644 << QStringLiteral("not a JPEG");
        QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("hello\n")
            << 0644 << QStringLiteral("not a JPEG");
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray()
            << 0644 << QStringLiteral("not a JPEG");
        // The content is a valid JPEG here; the name alone is reason enough to refuse.
        QTest::newRow("JPEG named .png") << "photo.png" << jpeg
            << 0644 << QStringLiteral("only JPEG files");
        QTest::newRow("JPEG named .tiff") << "photo.tiff" << jpeg
            << 0644 << QStringLiteral("only JPEG files");
        QTest::newRow("truncated header") << "cut.jpg" << jpeg.left(100)
            << 0644 << QStringLiteral("not a JPEG");
        QTest::newRow("APP1 past the end") << "long.jpg" << app1TooLong
            << 0644 << QStringLiteral("not a JPEG");
        QTest::newRow("IFD0 outside the block") << "ifd.jpg" << withExifSegment(jpeg, outside)
            << 0644 << QString();
        QTest::newRow("GPS IFD outside the block") << "gps.jpg" << withExifSegment(jpeg, gpsOutside)
            << 0644 << QString();
        QTest::newRow("IFD pointing at itself") << "loop.jpg" << withExifSegment(jpeg, selfPointing)
            << 0644 << QString();
        QTest::newRow("garbage EXIF") << "junk.jpg" << withExifSegment(jpeg, QByteArray(64, 'x'))
            << 0644 << QString();
        QTest::newRow("read-only file") << "locked.jpg" << jpeg
            << 0444 << QStringLiteral("read-only");
    }

    void leavesFileUnchanged()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QVERIFY(FixtureFiles::write(path, content));
        // The mode is set after the content is written, since a 0444 file could not be filled
        // afterwards.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);

        // The host's metadata code mutes exiv2's log; damage must still be seen.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        ExifService service;
        const ExifWriteResult dates = QCoro::waitFor(service.writeDates(ownStep, path, july4));
        // The log level is global to the process, so it is set again: the second write starts
        // muted whatever the first one left behind.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        const ExifWriteResult gps =
            QCoro::waitFor(service.writeGpsLocation(ownStep, path, GpsLocation(1, 2, 3)));

        for (const ExifWriteResult &result : {dates, gps}) {
            QVERIFY(!result.success());
            // An error text is required even in rows that do not prescribe its wording.
            QVERIFY2(!result.error().isEmpty() && result.error().contains(reason),
                     qPrintable(result.error()));
        }
        // Compared after both attempts, so neither write may have changed the content.
        QCOMPARE(FixtureFiles::read(path), content);
        QCOMPARE(entries(dir.path()), QStringList{fileName});
    }

    // A named pipe must not be opened at all: the open would wait for a writer.
    void namedPipeIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe.jpg"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        ExifService service;
        const ExifWriteResult dates = QCoro::waitFor(service.writeDates(ownStep, path, july4));
        QCOMPARE(dates.error(), QStringLiteral("not a regular file"));
        // The remaining calls are tried too, as the readers could block on the pipe just like the
        // writers.
        QVERIFY(!QCoro::waitFor(service.writeGpsLocation(ownStep, path, GpsLocation(1, 2))).success());
        QVERIFY(!QCoro::waitFor(service.readDateTimeOriginal(path)));
        QVERIFY(!QCoro::waitFor(service.readGpsLocation(path)));
        QCOMPARE(entries(dir.path()), QStringList{"pipe.jpg"});
    }

    void readOnlyFolderLeavesOriginal()
    {
        QTemporaryDir dir;
        const QString path = FixtureFiles::makeJpeg(dir.path(), QStringLiteral("photo.jpg"));
        const QByteArray before = FixtureFiles::read(path);
        const QByteArray folder = QFile::encodeName(dir.path());
        // Without write permission on the folder no file can be created or renamed in it, although
        // the photo itself stays writable. The mode is restored right after the write, before any
        // check can return early, so that QTemporaryDir can delete its content.
        QVERIFY(::chmod(folder.constData(), 0555) == 0);
        const ExifWriteResult result = QCoro::waitFor(ExifService().writeDates(ownStep, path, july4));
        ::chmod(folder.constData(), 0755);
        QCOMPARE(result.error(), QStringLiteral("The folder is read-only"));
        QCOMPARE(FixtureFiles::read(path), before);
        QCOMPARE(entries(dir.path()), QStringList{"photo.jpg"});
    }

    // A file that went away after it was listed.
    void vanishedFileIsAFailure()
    {
        // The name is never created in m_dir, and the last check makes sure that the failed writes
        // did not create it either.
        const QString path = m_dir.filePath(QStringLiteral("gone.jpg"));
        ExifService service;
        QCOMPARE(QCoro::waitFor(service.writeDates(ownStep, path, july4)).error(),
                 QStringLiteral("no such file"));
        QCOMPARE(QCoro::waitFor(service.writeGpsLocation(ownStep, path, GpsLocation(1, 2))).error(),
                 QStringLiteral("no such file"));
        QVERIFY(!QFile::exists(path));
    }

    void writeImageMetadata_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<bool>("sent");
        QTest::newRow("without caption") << "a.jpg" << std::optional<QString>() << true;
        QTest::newRow("with caption") << "a.PNG" << std::optional<QString>("At the beach") << true;
        // An empty caption and no caption are different requests: the first sends a "caption" key
        // with an empty text, the second leaves the key out.
        QTest::newRow("empty caption is a caption") << "a.heic" << std::optional<QString>("") << true;
        QTest::newRow("gif is not sent") << "a.gif" << std::optional<QString>("x") << false;
    }

    void writeImageMetadata()
    {
        QFETCH(QString, fileName);
        QFETCH(std::optional<QString>, caption);
        QFETCH(bool, sent);
        ScriptedTransport transport;
        // The host answers with an error, so the test also shows that the awaited call finishes
        // when a write is refused.
        transport.nextReply = ChannelReply::error("WRITE_ERROR", "refused");
        NativeChannel::instance().install(&transport);
        const QString path = QStringLiteral("/photos/") + fileName;
        // The path is not created by the test; only the message to the host matters. The reply
        // comes from a zero timer, so waitFor() has to run the event loop to receive it.
        QCoro::waitFor(ExifService().writeImageMetadata(ownStep, path, QStringLiteral("Title"), caption));
        // The transport is on the stack, so it is uninstalled before the checks, which can leave
        // the function early and destroy it.
        NativeChannel::instance().install(nullptr);

        QCOMPARE(transport.calls.size(), sent ? 1 : 0);
        if (!sent)
            return;
        QCOMPARE(transport.calls[0].method, QStringLiteral("writeImageMetadata"));
        QVariantMap expected{{"path", path}, {"title", "Title"}};
        if (caption)
            expected.insert("caption", *caption);
        // Comparing whole maps also catches keys that should not be there, such as a caption
        // nobody gave.
        QCOMPARE(transport.calls[0].argument.toMap(), expected);
    }
};

} // namespace tarvik_tests::exif_write_test

// The moc file is included after this because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::exif_write_test::ExifWriteTest)
#include "exif_write_test.moc"
