/*
 * Tests finding, replacing and inserting the EXIF segment of a JPEG, and telling image types apart
 * by their first bytes. The inputs are tiny files put together in memory from seg(), soi, scan and
 * exifPayload, so each expected offset can be worked out from the parts. JpegExifSplice::locate()
 * has to run first, because write() takes the layout it returns along with the same input device.
 * The type tests feed bytes to ImageContentType::sniff() and then check ofFile() on real paths.
 */
#include "services/metadata/image_content_type.h"
#include "services/metadata/jpeg_exif_splice.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace tarvik_tests::exif_jpeg_splice_test {

using namespace tarvik;

} // namespace tarvik_tests::exif_jpeg_splice_test

// This specializes a Qt template and so has to stand at global scope, which is why the test
// namespace is closed before it and opened again after. It lets the kind be used as a column of
// test data.
Q_DECLARE_METATYPE(ImageContentType::Kind)

namespace tarvik_tests::exif_jpeg_splice_test {

namespace {

// Builds one JPEG segment: FF, the marker, a big-endian length and the payload. The length counts
// its own two bytes but not the marker, so the 20 bytes of exifPayload give 22, stored as 00 16.
QByteArray seg(uchar marker, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    QByteArray out;
    out.append(char(0xFF)).append(char(marker));
    out.append(char(length >> 8)).append(char(length & 0xFF));
    return out + payload;
}

const QByteArray soi("\xFF\xD8", 2);
// A scan header with ten bytes of payload, then image data and the end marker FF D9. The FF 00
// inside the data is a stuffed byte, not a marker.
const QByteArray scan = seg(0xDA, QByteArray(10, '\x01')) + QByteArray("\x12\x34\xFF\x00\x56\xFF\xD9", 7);
// The explicit sizes keep the zero bytes, at which a plain C string would end. The TIFF part is
// the smallest big-endian one: an 8-byte header, an entry count of zero and no next IFD.
const QByteArray exifPayload = QByteArray("Exif\0\0", 6) + QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);

} // namespace

class ExifJpegSpliceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locate_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("valid");
        // The offset of the segment's FF byte, or -1 if a valid file has no EXIF. In rows marked
        // invalid it is not compared.
        QTest::addColumn<qint64>("exifStart");
        const QByteArray jfif = seg(0xE0, "JFIF\0\x01\x01");
        const QByteArray exif = seg(0xE1, exifPayload);
        const QByteArray xmp = seg(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>");
        QTest::newRow("no EXIF") << soi + jfif + scan << true << qint64(-1);
        QTest::newRow("EXIF first") << soi + exif + scan << true << qint64(2);
        QTest::newRow("EXIF after JFIF and XMP") << soi + jfif + xmp + exif + scan << true
                                                 << qint64(2 + jfif.size() + xmp.size());
        QTest::newRow("first EXIF wins") << soi + exif + exif + scan << true << qint64(2);
        // The two fill bytes sit at offsets 2 and 3, so the marker's own FF is at 4, and that is
        // where the segment starts.
        QTest::newRow("fill bytes before a marker") << soi + "\xFF\xFF" + exif + scan << true << qint64(4);
        QTest::newRow("EXIF after the scan is image data") << soi + scan + exif << true << qint64(-1);
        QTest::newRow("empty") << QByteArray() << false << qint64(-1);
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1A\n") + scan << false << qint64(-1);
        QTest::newRow("SOI only") << soi << false << qint64(-1);
        // The end marker comes before any scan, so this is invalid, unlike a file that merely
        // lacks EXIF.
        QTest::newRow("no scan") << soi + jfif + "\xFF\xD9" << false << qint64(-1);
        // The length says 22 but only 21 bytes follow the marker.
        QTest::newRow("segment past the end") << soi + exif.left(exif.size() - 1) << false << qint64(-1);
        // A length of 1 cannot even cover the two bytes of the length field.
        QTest::newRow("length below two") << soi + QByteArray("\xFF\xE1\x00\x01", 4) + scan << false << qint64(-1);
        QTest::newRow("no marker prefix") << soi + QByteArray("\x00\xE1\x00\x04\0\0", 6) + scan << false << qint64(-1);
        // Five bytes hold the marker, the length 12 and one byte of payload, so the header is cut
        // short.
        QTest::newRow("scan header past the end") << soi + scan.left(5) << false << qint64(-1);
    }

    void locate()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, valid);
        QFETCH(qint64, exifStart);
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const auto layout = JpegExifSplice::locate(buffer);
        QCOMPARE(layout.has_value(), valid);
        if (!layout)
            return;
        QCOMPARE(layout->segmentStart, exifStart);
        // The layout holds the bare TIFF block, so the six bytes of "Exif" and its two zeros are
        // skipped before comparing.
        if (layout->hasExif())
            QCOMPARE(layout->tiff, exifPayload.mid(6));
    }

    void writeReplacesOrInserts_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray jfif = seg(0xE0, "JFIF\0\x01\x01");
        // Little-endian, while exifPayload is big-endian, so an old block left in place would show
        // up in the comparison.
        const QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
        const QByteArray fresh = seg(0xE1, QByteArray("Exif\0\0", 6) + tiff);
        // A new segment goes directly after SOI, ahead of JFIF; the next row shows that an
        // existing one keeps its place instead.
        QTest::newRow("insert after SOI") << soi + jfif + scan << soi + fresh + jfif + scan;
        QTest::newRow("replace in place") << soi + jfif + seg(0xE1, exifPayload) + scan
                                          << soi + jfif + fresh + scan;
    }

    void writeReplacesOrInserts()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(QByteArray, expected);
        QBuffer in(&jpeg);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const auto layout = JpegExifSplice::locate(in);
        QVERIFY(layout);
        QByteArray written;
        QBuffer out(&written);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(JpegExifSplice::write(in, *layout, QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14), out));
        QCOMPARE(written, expected);
    }

    void writeRefusesBlockTooLargeForOneSegment()
    {
        QByteArray jpeg = soi + scan;
        QBuffer in(&jpeg);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const auto layout = JpegExifSplice::locate(in);
        QVERIFY(layout);
        QByteArray written;
        QBuffer out(&written);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(!JpegExifSplice::write(in, *layout, QByteArray(JpegExifSplice::maxTiffSize + 1, 'x'), out));
        // Written to the same buffer as the refused attempt, so anything that attempt had left
        // behind would shift the offset checked next.
        QVERIFY(JpegExifSplice::write(in, *layout, QByteArray(JpegExifSplice::maxTiffSize, 'x'), out));
        // Offset 4 follows SOI and the marker. The length 65535 includes its own two bytes and the
        // six of the EXIF prefix, which leaves 65527 for the TIFF block.
        QCOMPARE(written.mid(4, 2), QByteArray("\xFF\xFF", 2)); // the largest length there is
    }

    void sniff_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<ImageContentType::Kind>("kind");
        using K = ImageContentType::Kind;
        QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0", 4) << K::Jpeg;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0", 10) << K::Png;
        QTest::newRow("TIFF II") << QByteArray("II*\0\x08\0\0\0", 8) << K::Tiff;
        QTest::newRow("TIFF MM") << QByteArray("MM\0*\0\0\0\x08", 8) << K::Tiff;
        QTest::newRow("WebP") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << K::WebP;
        // The literal is split after \x18 because the f of "ftyp" would otherwise be read as
        // another hex digit. The box claims 24 bytes but only 16 are given: the main brand is
        // enough.
        QTest::newRow("HEIC") << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0", 16) << K::Heif;
        QTest::newRow("AVIF") << QByteArray("\0\0\0\x18" "ftypavif\0\0\0\0", 16) << K::Heif;
        QTest::newRow("camera HEIF, heix")
            << QByteArray("\0\0\0\x18" "ftypheix\0\0\0\0mif1heix", 24) << K::Heif;
        QTest::newRow("vendor brand, HEIF compatible")
            << QByteArray("\0\0\0\x1C" "ftypxyzw\0\0\0\0isommif1miaf", 28) << K::Heif;
        // The box size 0x14 ends it after 20 bytes, just behind "isom". The "mif1" at offset 24
        // lies outside and must not count as a compatible brand.
        QTest::newRow("HEIF brand past the type box")
            << QByteArray("\0\0\0\x14" "ftypxyzw\0\0\0\0isom\0\0\0\x08mif1", 28) << K::Unknown;
        QTest::newRow("MP4 with its usual brands")
            << QByteArray("\0\0\0\x1C" "ftypmp42\0\0\0\0isommp42avc1", 28) << K::Unknown;
        QTest::newRow("QuickTime") << QByteArray("\0\0\0\x14" "ftypqt  \0\0\0\0", 16) << K::Unknown;
        QTest::newRow("MP4") << QByteArray("\0\0\0\x18" "ftypisom\0\0\0\0", 16) << K::Unknown;
        QTest::newRow("WAV") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << K::Unknown;
        QTest::newRow("SOI alone") << QByteArray("\xFF\xD8", 2) << K::Unknown;
        QTest::newRow("GIF") << QByteArray("GIF89a") << K::Unknown;
        QTest::newRow("empty") << QByteArray() << K::Unknown;
    }

    void sniff()
    {
        QFETCH(QByteArray, head);
        QFETCH(ImageContentType::Kind, kind);
        QCOMPARE(ImageContentType::sniff(head), kind);
    }

    void ofFileReadsContentNotName()
    {
        QTemporaryDir dir;
        const QString jpegNamedPng = dir.filePath(QStringLiteral("photo.png"));
        QFile file(jpegNamedPng);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(soi + scan);
        // Closing flushes the buffered bytes, so that ofFile() finds them when it opens the path.
        file.close();
        QCOMPARE(ImageContentType::ofFile(jpegNamedPng), ImageContentType::Kind::Jpeg);
        const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
        // Opening a pipe for reading normally blocks until someone writes to it, so an ofFile()
        // that simply opened this path would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
        QCOMPARE(ImageContentType::ofFile(pipe), ImageContentType::Kind::Unknown);
        QCOMPARE(ImageContentType::ofFile(dir.path()), ImageContentType::Kind::Unknown);
        QCOMPARE(ImageContentType::ofFile(dir.filePath(QStringLiteral("missing.jpg"))),
                 ImageContentType::Kind::Unknown);
    }
};

} // namespace tarvik_tests::exif_jpeg_splice_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::exif_jpeg_splice_test::ExifJpegSpliceTest)
#include "exif_jpeg_splice_test.moc"
