// Lossless rotation of JPEGs: the library's turn against jpegtran's, four turns
// back to the start, the metadata kept, and `tarvik-cli rotate` end to end.
#include "services/images/image_decoder.h"
#include "services/metadata/jpeg_rotation.h"
#include "services/metadata/jpeg_transform.h"
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace tarvik_tests::cli_rotate_test {

using namespace tarvik;

namespace {

// Feeds `input` to the program and returns what it printed. The exit code is not passed on: a
// program that cannot start or prints nothing gives an empty array.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // The end of input has to be signalled, or a program reading its standard input to the end, as
    // cjpeg does here, would wait until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// A photo-like picture (noise over gradients) as PPM, for cjpeg.
QByteArray ppm(int width, int height)
{
    // The PPM header ends in a single newline, and raw bytes follow, three for each pixel, with
    // 255 as the highest value.
    QByteArray out = QStringLiteral("P6 %1 %2 255\n").arg(width).arg(height).toLatin1();
    // A fixed seed gives the same noise on each run, so the tests see the same picture every time.
    // The unsigned arithmetic below wraps on overflow, which is well defined.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Red and green are gradients that wrap at 256, blue is the noise. At x = 10, y = 5
            // red is 25 and green is 15. Unequal slopes across and down make a wrong turn or a
            // mirror image show up in a comparison.
            out.append(char((x * 2 + y) & 0xFF)).append(char((y * 3) & 0xFF))
                .append(char((seed >> 16) & 0xFF));
        }
    }
    return out;
}

// Decodes the pixels as stored, in one fixed format, so that two JPEGs can be compared even when
// their encoded bytes differ.
QImage pixels(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    // With the automatic transform on, an orientation tag would turn the picture while reading and
    // hide whether the stored pixels were turned.
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Every segment before the picture but the EXIF one, as stored.
QList<QByteArray> otherSegments(const QByteArray &jpeg)
{
    QList<QByteArray> segments;
    // The first two bytes are the start-of-image marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        // APP0 to APP15 and comments pass; the first other marker, usually a quantisation table,
        // ends the walk. Segments placed after the tables are therefore not seen here, which is
        // why their test uses segmentsBeforeScan().
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
            break;
        // The stored length counts its own two bytes but not the two of the marker, so a whole
        // segment takes 2 + length bytes.
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        const QByteArray segment = jpeg.mid(at, 2 + length);
        // The content starts after four bytes of marker and length. The size 6 is given because
        // the signature ends in two zero bytes, which a plain C string would lose.
        if (!segment.mid(4).startsWith(QByteArray("Exif\0\0", 6)))
            segments << segment;
        at += 2 + length;
    }
    return segments;
}

// Every segment before the scan, in order, each with its marker.
QList<QByteArray> segmentsBeforeScan(const QByteArray &jpeg)
{
    QList<QByteArray> segments;
    qsizetype at = 2;
    // 0xDA starts the scan. Compressed picture data follows its header, so stepping by segment
    // lengths would no longer work beyond it.
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xDA) {
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        segments << jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return segments;
}

// One byte for each segment, its marker without the 0xFF, so that the order and number of segments
// can be compared at once.
QByteArray markersOf(const QList<QByteArray> &segments)
{
    QByteArray markers;
    for (const QByteArray &segment : segments)
        markers += segment[1];
    return markers;
}

// `jpeg` with `segment` put in just after the n-th segment of kind `marker`.
QByteArray spliced(const QByteArray &jpeg, uchar marker, int n, const QByteArray &segment)
{
    // `n` counts from 1. When there is no such segment the result is empty, and an empty input
    // gives an empty result too, so a chain of calls needs just one check at its end.
    qsizetype at = 2;
    int seen = 0;
    while (at + 4 <= jpeg.size()) {
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        const qsizetype end = at + 2 + length;
        if (uchar(jpeg[at + 1]) == marker && ++seen == n)
            return jpeg.left(end) + segment + jpeg.mid(end);
        at = end;
    }
    return {};
}

// Builds a whole segment: 0xFF, the marker, a big-endian length and the payload. The length
// includes its own two bytes, so the 12 characters of "late comment" are stored with length 14. A
// payload must stay within 65533 bytes to fit the field.
QByteArray segmentOf(uchar marker, const QByteArray &payload)
{
    QByteArray segment(4, '\0');
    segment[0] = char(0xFF);
    segment[1] = char(marker);
    qToBigEndian(quint16(payload.size() + 2), segment.data() + 2);
    return segment + payload;
}

// A JPEG whose frame header says `size` instead of its real size.
QByteArray claiming(QByteArray jpeg, QSize size, uchar frameMarker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        const uchar marker = uchar(jpeg[at + 1]);
        // Frame headers lie between 0xC0 and 0xCF, but three codes in that range mean something
        // else: 0xC4 is a Huffman table, 0xC8 is reserved and 0xCC sets arithmetic coding
        // conditions.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC) {
            // Only the marker and the size change. The compressed data stays that of the small
            // picture, so the header and the data no longer agree.
            jpeg[at + 1] = char(frameMarker);
            // The size comes after the marker, the length and one byte of precision, 5 bytes in,
            // and the height is stored before the width.
            qToBigEndian(quint16(size.height()), jpeg.data() + at + 5);
            qToBigEndian(quint16(size.width()), jpeg.data() + at + 7);
            return jpeg;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return {};
}

// Reads the tags as JSON with group names as prefixes, such as "IFD0:Orientation", and with
// numbers in place of words. The system tags, file size and composite values are left out because
// they depend on the file or are worked out from other tags. An unreadable answer gives an empty
// object.
QJsonObject tags(const QString &path)
{
    const QByteArray json =
        FixtureFiles::exiftoolOutput({"-j", "-a", "-G1", "-n", "-u", "-x", "System:all",
                                      "-x", "File:FileSize", "-x", "Composite:all", path});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

} // namespace

// Each test builds its own photos with photo() and turns them in memory; commandLine() alone goes
// through the built program. The folders last for the whole run, so a later data row may overwrite
// a file of an earlier one, such as turned.jpg.
class CliRotateTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves as XDG_DATA_HOME for every command run, so that `undo`, a process of its own, works
    // with the same data folder as the `rotate` before it, apart from the user's own data.
    QTemporaryDir m_data;
    QTemporaryDir m_config;

    // A camera-like JPEG: chosen sampling, EXIF with a thumbnail, a comment and
    // an XMP packet.
    QString photo(const QString &name, QSize size, const QString &sampling, int quality,
                  const QStringList &extra = {})
    {
        const QString path = m_dir.filePath(name);
        QStringList arguments{"-quality", QString::number(quality), "-sample", sampling};
        // `extra` mixes two kinds of argument: "-progressive" is for cjpeg, the rest go to
        // exiftool, so this one is filtered out again further down.
        if (extra.contains("-progressive"))
            arguments << "-progressive";
        FixtureFiles::write(path, run("cjpeg", arguments, ppm(size.width(), size.height())));
        // exiftool's `<=` takes a tag's value from a file, so the thumbnail has to be on disk
        // first. Its 40 × 30 pixels let a test see whether it was turned along with the picture.
        const QString thumbnail = m_dir.filePath(name + ".thumb.jpg");
        FixtureFiles::write(thumbnail, run("cjpeg", {"-quality", "70"}, ppm(40, 30)));
        QStringList tags{"-Make=Tarvikcam", "-Model=T1", "-DateTimeOriginal=2010:05:01 10:00:00",
                         "-ExifImageWidth=" + QString::number(size.width()),
                         "-ExifImageHeight=" + QString::number(size.height()),
                         "-ThumbnailImage<=" + thumbnail, "-Comment=keep me", "-XMP:Rating=3",
                         "-GPSLatitude=48.5", "-GPSLatitudeRef=N"};
        for (const QString &argument : extra) {
            if (argument != "-progressive")
                tags << argument;
        }
        // An empty path means that exiftool failed; callers check for it before they read the
        // file.
        return FixtureFiles::exiftool(path, tags) ? path : QString();
    }

private Q_SLOTS:
    // A failure here keeps Qt Test from running the other tests, which would otherwise compare
    // against references that jpegtran could not make.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable("jpegtran").isEmpty())
            QFAIL("jpegtran (libjpeg-turbo-progs) is needed; scripts/bootstrap installs it");
    }

    void turnsLikeJpegtran_data()
    {
        // `sampling` is in cjpeg's form, where 2x2 means 4:2:0, 2x1 means 4:2:2 and 1x1 means
        // 4:4:4.
        QTest::addColumn<QString>("sampling");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("4:2:0") << "2x2" << QStringList();
        QTest::newRow("4:2:2") << "2x1" << QStringList();
        QTest::newRow("4:4:4") << "1x1" << QStringList();
        QTest::newRow("progressive") << "2x2" << QStringList{"-progressive"};
        QTest::newRow("little-endian EXIF") << "2x1" << QStringList{"-ExifByteOrder=Little-endian"};
    }

    // Right, as jpegtran -rotate 90 -perfect; four turns give the original
    // pixels back; the segments and tags not about the turn are kept.
    void turnsLikeJpegtran()
    {
        QFETCH(QString, sampling);
        QFETCH(QStringList, extra);
        // The file is named after the data row, so each row has a photo of its own. At 128 × 96
        // both sides are whole multiples of 16, the largest block size among these samplings, so
        // every row can be turned without loss.
        const QString path =
            photo(QString::fromLatin1(QTest::currentDataTag()) + ".jpg", {128, 96}, sampling, 75,
                  extra);
        QVERIFY(!path.isEmpty());
        const QByteArray original = FixtureFiles::read(path);

        const JpegRotation::Result right = JpegRotation::turn(original, JpegRotation::Turn::Right);
        QVERIFY2(right.error.isEmpty(), qPrintable(right.error));
        QVERIFY(right.lossless);
        // With -perfect jpegtran fails when blocks at an edge cannot be turned, rather than
        // leaving them as they were. The output is then empty, which the next check catches.
        const QByteArray reference = run("jpegtran", {"-rotate", "90", "-perfect", path});
        QVERIFY(!reference.isEmpty());
        // Decoded pixels are compared, not files: the two programs may write the same coefficients
        // with other tables or segments.
        QCOMPARE(pixels(right.jpeg), pixels(reference));
        QCOMPARE(otherSegments(right.jpeg), otherSegments(original));

        const QString turned = m_dir.filePath("turned.jpg");
        FixtureFiles::write(turned, right.jpeg);
        QJsonObject before = tags(path);
        QJsonObject after = tags(turned);
        // A photo without the tag counts as orientation 1, since photo() writes none unless asked.
        QCOMPARE(after.value("IFD0:Orientation").toInt(1), 1);
        QCOMPARE(after["ExifIFD:ExifImageWidth"].toInt(), 96);
        QCOMPARE(after["ExifIFD:ExifImageHeight"].toInt(), 128);
        // The sampling turns with the picture: 4:2:2, "2 1", is halved across and becomes "1 2",
        // halved down. "2 2" and "1 1" are the same both ways and must stay.
        QCOMPARE(after["File:YCbCrSubSampling"], before["File:YCbCrSubSampling"].toString() == "2 1"
                     ? QJsonValue("1 2") : before["File:YCbCrSubSampling"]);
        // These tags change with the turn or belong to the file on disk. With them taken out of
        // both sides, the rest can be compared as a whole, so a tag lost or added anywhere else
        // fails the test.
        for (const char *key : {"File:ImageWidth", "File:ImageHeight", "File:YCbCrSubSampling",
                                "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight",
                                "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength",
                                "IFD1:ThumbnailImage", "SourceFile", "File:FileName",
                                "File:FileModifyDate", "File:FileAccessDate",
                                "File:FileInodeChangeDate", "File:Directory"}) {
            before.remove(key);
            after.remove(key);
        }
        QCOMPARE(after, before);
        const QImage thumbnail = QImage::fromData(
            FixtureFiles::exiftoolOutput({"-b", "-ThumbnailImage", turned}));
        QCOMPARE(thumbnail.size(), QSize(30, 40));

        // `right` is already one quarter turn, so three more complete the circle. Any loss on the
        // way would add up and show in the final comparison.
        QByteArray bytes = right.jpeg;
        for (int i = 0; i < 3; ++i) {
            const JpegRotation::Result next = JpegRotation::turn(bytes, JpegRotation::Turn::Right);
            QVERIFY(next.lossless);
            bytes = next.jpeg;
        }
        QCOMPARE(pixels(bytes), pixels(original));
    }

    // The picture shows as the user saw it turned: a stored orientation is
    // applied to the pixels and then reset.
    void storedOrientationIsTakenIn_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("turn");
        // An empty string means that the pixels must equal the stored ones, with no jpegtran run.
        QTest::addColumn<QString>("jpegtran"); // the same pixels from the original
        // Orientation 6 asks the viewer for a quarter turn right, and the turn left cancels it.
        // With a turn right the two add up to 180 degrees.
        QTest::newRow("6, turned left: pixels as stored")
            << 6 << int(JpegRotation::Turn::Left) << QString();
        QTest::newRow("6, turned right") << 6 << int(JpegRotation::Turn::Right) << "-rotate 180";
        QTest::newRow("3, half a turn") << 3 << int(JpegRotation::Turn::Half) << QString();
        // A left-right mirror followed by a quarter turn right sends the pixel at (x, y) to
        // (H-1-y, W-1-x), which is jpegtran's transverse.
        QTest::newRow("mirrored, turned right") << 2 << int(JpegRotation::Turn::Right) << "-transverse";
        QTest::newRow("8, turned left") << 8 << int(JpegRotation::Turn::Left) << "-rotate 180";
    }

    void storedOrientationIsTakenIn()
    {
        QFETCH(int, orientation);
        QFETCH(int, turn);
        QFETCH(QString, jpegtran);
        // The orientation is stored twice, in EXIF and in XMP. Both must be reset, or a viewer
        // that reads the other one would turn the picture again.
        const QString path = photo("oriented.jpg", {128, 96}, "2x2", 80,
                                   {"-Orientation#=" + QString::number(orientation),
                                    "-XMP-tiff:Orientation#=" + QString::number(orientation)});
        QVERIFY(!path.isEmpty());
        const JpegRotation::Result result =
            JpegRotation::turn(FixtureFiles::read(path), JpegRotation::Turn(turn));
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // jpegtran works on the stored pixels and ignores the orientation tag, so the option in
        // the row already combines the stored orientation with the turn asked for.
        const QByteArray expected = jpegtran.isEmpty()
            ? FixtureFiles::read(path)
            : run("jpegtran", jpegtran.split(' ') + QStringList{"-perfect", path});
        QCOMPARE(pixels(result.jpeg), pixels(expected));
        const QString turned = m_dir.filePath("oriented-turned.jpg");
        FixtureFiles::write(turned, result.jpeg);
        const QJsonObject after = tags(turned);
        // There is no default value here, unlike in turnsLikeJpegtran(): a removed tag reads as 0
        // and fails.
        QCOMPARE(after["IFD0:Orientation"].toInt(), 1);
        QCOMPARE(after["XMP-tiff:Orientation"].toInt(), 1);
    }

    // A size that is no multiple of the blocks is encoded again, at the
    // original's quality and sampling, and still turned right.
    void oddSizeIsEncodedAgainAlike()
    {
        // With 2x1 sampling a block unit is 16 × 8 pixels. 100 leaves 4 over and 75 leaves 3, so
        // neither side comes out even.
        const QString path = photo("odd.jpg", {100, 75}, "2x1", 60);
        QVERIFY(!path.isEmpty());
        const QByteArray original = FixtureFiles::read(path);
        const JpegRotation::Result result = JpegRotation::turn(original, JpegRotation::Turn::Left);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.lossless);
        QCOMPARE(JpegTransform::estimatedQuality(result.jpeg), std::optional<int>(60));
        // The original is measured as well, to show that the estimate gives back the 60 passed to
        // cjpeg and that the match above means something.
        QCOMPARE(JpegTransform::estimatedQuality(original), std::optional<int>(60));
        const QString turned = m_dir.filePath("odd-turned.jpg");
        FixtureFiles::write(turned, result.jpeg);
        QCOMPARE(QImageReader(turned).size(), QSize(75, 100));
        QCOMPARE(FixtureFiles::exiftoolOutput({"-s3", "-n", "-YCbCrSubSampling", turned}).trimmed(),
                 QByteArray("1 2"));
        QCOMPARE(otherSegments(result.jpeg), otherSegments(original));
    }

    // Cameras and editors put APPn and comment segments after the tables and
    // the frame too: each stays where it was, byte for byte, among the new
    // encoding's tables, whether the turn is lossless or encoded again.
    void segmentsAfterTheTablesStayInTheirPlace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("lossless") << QSize(128, 96);
        QTest::newRow("encoded again") << QSize(100, 75);
    }

    void segmentsAfterTheTablesStayInTheirPlace()
    {
        QFETCH(QSize, size);
        const QString base = photo("late.jpg", size, "2x2", 80);
        QVERIFY(!base.isEmpty());
        // The 29 bytes take in the zero byte that closes the literal, because the XMP signature in
        // an APP1 segment ends with it.
        const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/", 29)
            + "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
              "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
              "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
              "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>boats</rdf:li></rdf:Bag>"
              "</dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
        // Without the packet exiftool wrote: the late one is the photo's only XMP.
        QVERIFY(FixtureFiles::exiftool(base, {"-XMP:all=", "-Comment="}));
        QByteArray original = FixtureFiles::read(base);
        // The three go after the first quantisation table (0xDB), the baseline frame header (0xC0)
        // and the second Huffman table (0xC4), so each gap between the kinds of table is tried.
        original = spliced(original, 0xDB, 1, segmentOf(0xE1, xmp));
        original = spliced(original, 0xC0, 1, segmentOf(0xFE, "late comment"));
        original = spliced(original, 0xC4, 2, segmentOf(0xEB, "APP11 after a table"));
        QVERIFY(!original.isEmpty());
        const QString path = m_dir.filePath("late-spliced.jpg");
        FixtureFiles::write(path, original);

        const JpegRotation::Result right = JpegRotation::turn(original, JpegRotation::Turn::Right);
        QVERIFY2(right.error.isEmpty(), qPrintable(right.error));
        // 2x2 sampling makes units of 16 × 16 pixels: 128 and 96 are 8 and 6 of them, while 100
        // leaves 4 over.
        QCOMPARE(right.lossless, size.width() % 16 == 0 && size.height() % 16 == 0);
        const QList<QByteArray> before = segmentsBeforeScan(original);
        const QList<QByteArray> after = segmentsBeforeScan(right.jpeg);
        // Equal marker lists also mean equal lengths, so `after[i]` in the loop below stays in
        // range.
        QCOMPARE(markersOf(after), markersOf(before));
        for (qsizetype i = 0; i < before.size(); ++i) {
            const uchar marker = uchar(before[i][1]);
            const bool carried = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
            // The EXIF segment is passed over because its sizes and thumbnail change with the
            // turn. Tables may differ in content too; just their place in the order is fixed.
            if (carried && !before[i].mid(4).startsWith(QByteArray("Exif\0\0", 6)))
                QCOMPARE(after[i], before[i]);
        }
        if (right.lossless)
            QCOMPARE(pixels(right.jpeg), pixels(run("jpegtran", {"-rotate", "90", "-perfect", path})));

        const QString turned = m_dir.filePath("late-turned.jpg");
        FixtureFiles::write(turned, right.jpeg);
        const QJsonObject read = tags(turned);
        QCOMPARE(read["XMP-dc:Subject"].toArray(), QJsonArray({"harbour", "boats"}));
        QCOMPARE(read["File:Comment"].toString(), QString("late comment"));
        QCOMPARE(read["IFD0:Make"].toString(), QString("Tarvikcam"));
        QCOMPARE(QImageReader(turned).size(), size.transposed());
    }

    // A header can claim any size; the claim is judged against the data and a
    // memory cap before anything is allocated for it.
    void implausibleSizesAreRefused_data()
    {
        QTest::addColumn<QSize>("claimed");
        // `frame` is the marker written over the real one: 0xC0 for baseline, 0xC2 for
        // progressive, 0xC9 for arithmetic coding. `reason` is a piece of the expected message and
        // tells which of the two checks refused the picture.
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("reason");
        QTest::newRow("65500 × 65500, baseline") << QSize(65500, 65500) << 0xC0 << "more than fit";
        QTest::newRow("30001 × 30001, progressive") << QSize(30001, 30001) << 0xC2 << "more than fit";
        QTest::newRow("20000 × 20000, arithmetic") << QSize(20000, 20000) << 0xC9 << "more than fit";
        QTest::newRow("8000 × 8000, baseline") << QSize(8000, 8000) << 0xC0 << "bytes of data";
        // One long side is enough: 65000 × 200 is 13 million pixels, far fewer than the 400
        // million of the 20000 × 20000 row, and is refused for its lack of data instead.
        QTest::newRow("65000 × 200, baseline") << QSize(65000, 200) << 0xC0 << "bytes of data";
    }

    void implausibleSizesAreRefused()
    {
        QFETCH(QSize, claimed);
        QFETCH(int, frame);
        QFETCH(QString, reason);
        const QString path = photo("claims.jpg", {64, 48}, "2x2", 75);
        QVERIFY(!path.isEmpty());
        const QByteArray lying = claiming(FixtureFiles::read(path), claimed, uchar(frame));
        QVERIFY(!lying.isEmpty());
        const JpegRotation::Result result = JpegRotation::turn(lying, JpegRotation::Turn::Right);
        // The exact reason is asked for, so that a refusal on other grounds, such as a decoding
        // error, does not pass.
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(result.jpeg.isEmpty());
        const QString file = m_dir.filePath("claims-lying.jpg");
        FixtureFiles::write(file, lying);
        // The decoder is tried both by path and with the bytes in memory, since each is an entry
        // of its own.
        QVERIFY(ImageDecoder::decode(file, {128, 128}, ImageDecoder::Fit::Contain).isNull());
        QVERIFY(ImageDecoder::decode(lying, {128, 128}, ImageDecoder::Fit::Contain).isNull());
        // The same photo with its own size still turns and shows.
        QVERIFY(JpegRotation::turn(FixtureFiles::read(path), JpegRotation::Turn::Right)
                    .error.isEmpty());
        QVERIFY(!ImageDecoder::decode(path, {128, 128}, ImageDecoder::Fit::Contain).isNull());
    }

    // Whether a turn is lossless is known from the head alone, before anything
    // is turned (the window asks the user first when it is not); a lossless turn
    // gives exactly jpegtran's pixels, and a tag-only turn keeps the picture's
    // bytes and shows as the turn would.
    void losslessIsKnownBeforehand_data()
    {
        // No row states whether its turn is lossless; the test holds the forecast against the
        // outcome. The sizes cover both sides in whole units, neither, and just one. 104 × 72 is
        // whole in units of 8 × 8, while 120 is seven and a half units of 16 for 4:2:2.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("sampling");
        QTest::newRow("128 × 96, 4:2:0") << QSize(128, 96) << "2x2";
        QTest::newRow("100 × 75, 4:2:0") << QSize(100, 75) << "2x2";
        QTest::newRow("128 × 75, 4:2:0") << QSize(128, 75) << "2x2";
        QTest::newRow("100 × 96, 4:2:0") << QSize(100, 96) << "2x2";
        QTest::newRow("104 × 72, 4:4:4") << QSize(104, 72) << "1x1";
        QTest::newRow("120 × 72, 4:2:2") << QSize(120, 72) << "2x1";
    }

    void losslessIsKnownBeforehand()
    {
        QFETCH(QSize, size);
        QFETCH(QString, sampling);
        const QString path = photo("sizes.jpg", size, sampling, 80);
        QVERIFY(!path.isEmpty());
        const QByteArray original = FixtureFiles::read(path);
        // All three turns are tried because the side that matters differs: jpegtran -perfect needs
        // a height in whole units for 90 degrees, a width for 270 and both for 180.
        const QList<std::pair<JpegRotation::Turn, QString>> turns{
            {JpegRotation::Turn::Right, "90"}, {JpegRotation::Turn::Left, "270"},
            {JpegRotation::Turn::Half, "180"}};
        for (const auto &[turn, degrees] : turns) {
            const JpegRotation::Result result = JpegRotation::turn(original, turn);
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            // The forecast must hold in both directions: a needless warning fails the test just as
            // a missed one does.
            QCOMPARE(JpegRotation::turnsLosslessly(original, turn), result.lossless);
            if (result.lossless) {
                QCOMPARE(pixels(result.jpeg),
                         pixels(run("jpegtran", {"-rotate", degrees, "-perfect", path})));
            }
            const JpegRotation::Result tagged = JpegRotation::orient(original, turn);
            QVERIFY2(tagged.error.isEmpty(), qPrintable(tagged.error));
            // Adding up the segments before the scan gives the offset of the scan marker, so this
            // returns everything from there to the end of the file.
            const auto scan = [](const QByteArray &jpeg) {
                qsizetype at = 2;
                for (const QByteArray &segment : segmentsBeforeScan(jpeg))
                    at += segment.size();
                return jpeg.mid(at);
            };
            QCOMPARE(scan(tagged.jpeg), scan(original));
            QBuffer shown;
            shown.setData(tagged.jpeg);
            QImageReader reader(&shown, "jpeg");
            // Here the transform is wanted: the stored pixels have not moved, so it is the new tag
            // that has to make a 128 × 96 picture read as 96 × 128.
            reader.setAutoTransform(true);
            const QImage seen = reader.read();
            QCOMPARE(seen.size(), turn == JpegRotation::Turn::Half ? size : size.transposed());
        }
    }

    void notAJpegIsRefused()
    {
        // The start-of-image and APP0 markers are genuine, but the next two bytes, a space and
        // "n", read as a length of 8302 in an array of 16 bytes.
        const JpegRotation::Result result =
            JpegRotation::turn(QByteArray("\xFF\xD8\xFF\xE0 not really", 16), JpegRotation::Turn::Left);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.jpeg.isEmpty());
    }

    // An orientation entry whose value would lie far past the EXIF block reads as
    // no value; the photo is turned as one shown as stored, not a crash.
    void orientationPastTheBlockIsNone()
    {
        const QString path = photo("far.jpg", {32, 16}, "1x1", 90, {"-Orientation#=6"});
        QVERIFY(!path.isEmpty());
        QByteArray bytes = FixtureFiles::read(path);
        // "II" after the EXIF signature means little-endian numbers. exiftool chose the byte
        // order, so the test has to look before it can search for the entry.
        const bool little = bytes.indexOf(QByteArray("Exif\0\0II", 8)) > 0;
        // The first 8 of the entry's 12 bytes: tag 0x0112, type 3 (a 16-bit number) and a count of
        // 1. The value that follows is left out of the search.
        const QByteArray entry = little ? QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8)
                                        : QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
        const qsizetype at = bytes.indexOf(entry);
        QVERIFY(at > 0);
        // The count becomes 0x01000000 in either byte order. At two bytes each that is 32 MiB, too
        // much for the entry's own four bytes, so its value field now reads as an offset and the
        // data cannot fit in the block.
        bytes.replace(at + 4, 4, little ? QByteArray("\x00\x00\x00\x01", 4)
                                        : QByteArray("\x01\x00\x00\x00", 4));
        const JpegRotation::Result result = JpegRotation::turn(bytes, JpegRotation::Turn::Right);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        const QImage turned = QImage::fromData(result.jpeg, "JPEG");
        // The size tells the two readings apart: orientation 6 with a turn right would make half a
        // turn and stay 32 × 16, while no orientation gives 16 × 32.
        QCOMPARE(turned.size(), QSize(16, 32));
    }

    // The command: exit codes as elsewhere, one undo step that puts the
    // original back byte for byte.
    void commandLine()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("photo.jpg");
        // The copy puts the photo alone in a fresh folder. It also fails when photo() returned an
        // empty path, so that needs no check of its own.
        QVERIFY(QFile::copy(photo("cli.jpg", {64, 48}, "2x2", 75), path));
        const QByteArray original = FixtureFiles::read(path);
        QProcessEnvironment environment;
        environment.insert("XDG_DATA_HOME", m_data.path());
        const auto cli = [&](const QStringList &arguments) {
            return CliRun::start(QStringLiteral(TARVIK_CLI), folder.path(), m_config.path(),
                                 arguments, environment);
        };

        // The odd nanoseconds would be lost by a rewrite that restores the time in whole seconds
        // or milliseconds.
        QVERIFY(FixtureFiles::setModified(path, 1300000000, 677753102));
        CliRun result = cli({"rotate", "sideways", "photo.jpg"});
        // An unknown direction is a usage error, 2, unlike the 1 further down for a file that
        // could not be turned.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(FixtureFiles::read(path), original);

        FixtureFiles::makePng(folder.path(), "picture.png", {8, 8}, Qt::red);
        // One file of the two cannot be turned: the exit code reports it, yet the JPEG is still
        // turned, from 64 × 48 to 48 × 64.
        result = cli({"rotate", "right", "photo.jpg", "picture.png"});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.out.contains("turned: photo.jpg"), result.out.constData());
        QCOMPARE(QImageReader(path).size(), QSize(48, 64));
        QCOMPARE(FixtureFiles::modifiedNs(path), qint64(1300000000) * 1000000000 + 677753102);

        result = cli({"undo"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(FixtureFiles::read(path), original);

        result = cli({"rotate", "180", "photo.jpg"});
        QCOMPARE(result.exitCode, 0);
        // The command rewrites the photo in place, so jpegtran needs a copy of the original to
        // work from, kept outside the command's folder.
        const QString kept = m_dir.filePath("cli-original.jpg");
        FixtureFiles::write(kept, original);
        QCOMPARE(pixels(FixtureFiles::read(path)),
                 pixels(run("jpegtran", {"-rotate", "180", "-perfect", kept})));

        const QString huge = folder.filePath("huge.jpg");
        const QByteArray lying = claiming(original, {65500, 65500}, 0xC0);
        FixtureFiles::write(huge, lying);
        result = cli({"rotate", "right", "huge.jpg"});
        QCOMPARE(result.exitCode, 1);
        // Either stream may carry the message; both are joined in the failure text.
        QVERIFY2(result.out.contains("huge.jpg: it declares 65500 × 65500 pixels")
                     || result.err.contains("huge.jpg: it declares 65500 × 65500 pixels"),
                 (result.out + result.err).constData());
        QCOMPARE(FixtureFiles::read(huge), lying);
    }
};

} // namespace tarvik_tests::cli_rotate_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_rotate_test::CliRotateTest)
#include "cli_rotate_test.moc"
