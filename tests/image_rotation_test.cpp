// Turning pictures other than JPEGs: a TIFF gets its orientation tag and keeps
// every other byte; a PNG turns its pixels exactly and keeps every other chunk.
#include "services/images/image_rotator.h"
#include "services/images/png_rotation.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace tarvik_tests::image_rotation_test {

using namespace tarvik;

namespace {

// Computes the CRC-32 that closes a PNG chunk: start from all ones, feed each byte in lowest bit
// first, invert at the end.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xFFFFFF89 and flip the upper 24 bits of the register too.
        crc ^= uchar(byte);
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one bit is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds a complete chunk. The length field counts only the data, while the checksum covers the
// type and the data but not the length.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian(crc32Of(type + data), crc.data());
    return out + type + data + crc;
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

struct Chunk
{
    QByteArray type;
    QByteArray bytes;
};

// Walks the chunks in file order. `bytes` holds the whole chunk, with length, type and checksum,
// so comparing it also compares the checksum, and field offsets within it start at 8.
QList<Chunk> chunksOf(const QByteArray &png)
{
    QList<Chunk> chunks;
    // The first chunk follows the 8-byte PNG signature.
    qsizetype at = 8;
    // 12 is the size of an empty chunk: length, type and checksum, 4 bytes each. A tail shorter
    // than that ends the walk, but 12 or more stray bytes would be read as a chunk, so callers cut
    // off trailing data first.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({png.mid(at + 4, 4), png.mid(at, 12 + qsizetype(length))});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// `png` with `extra` chunks put in just after its header.
QByteArray withChunks(const QByteArray &png, const QByteArray &extra)
{
    // The header's length field sits right behind the signature. With the usual 13 data bytes, the
    // new chunks go in at 8 + 12 + 13 = 33.
    const quint32 headerLength = qFromBigEndian<quint32>(png.constData() + 8);
    const qsizetype afterHeader = 8 + 12 + qsizetype(headerLength);
    return png.left(afterHeader) + extra + png.mid(afterHeader);
}

QImage decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Orientation metadata must not turn the picture here, since the tests compare pixels as they
    // are stored.
    reader.setAutoTransform(false);
    return reader.read();
}

// A picture whose every pixel differs from its neighbours, so a wrong turn shows.
QImage pattern(QImage::Format format, QSize size)
{
    // Drawn in ARGB32 and converted afterwards, because setPixel on an indexed image takes a
    // palette index and not a colour. The alpha runs from 249 to 255, so formats with alpha carry
    // a varying one.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 37 % 256, y * 53 % 256, (x * y) % 256, 255 - x % 7));
    }
    // The detour through RGB32 drops the alpha, so the palette is built from opaque colours only.
    if (format == QImage::Format_Indexed8)
        return image.convertToFormat(QImage::Format_RGB32).convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// Reads the metadata as one flat object with keys such as "IFD0:Orientation" and raw numeric
// values. The excluded groups describe the file on disk or are derived from other tags, so they
// could differ without any stored tag having changed.
QJsonObject tags(const QString &path)
{
    const QByteArray json = FixtureFiles::exiftoolOutput(
        {"-j", "-a", "-G1", "-n", "-x", "System:all", "-x", "File:all", "-x", "Composite:all", path});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

} // namespace

// The rotation tests write a fixture into `m_dir`, pass its path to ImageRotator::prepareNow and
// examine the bytes that come back. The two refusal tests hand bytes straight to
// PngRotation::turn. Data rows share file names, so each row writes its fixture afresh before
// using it.
class ImageRotationTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // The orientation tag of a TIFF is set to show it turned; its compression,
    // colour tags, EXIF and strips keep their bytes.
    void tiffGetsItsOrientationTag_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("turn");
        QTest::addColumn<int>("after");
        QTest::newRow("upright, right") << 1 << int(JpegRotation::Turn::Right) << 6;
        QTest::newRow("upright, left") << 1 << int(JpegRotation::Turn::Left) << 8;
        QTest::newRow("upright, half") << 1 << int(JpegRotation::Turn::Half) << 3;
        // A turn adds to what the tag already says. 6 shows the picture a quarter turn clockwise,
        // so another right turn makes a half turn, which is 3; 8 is a quarter turn the other way,
        // so a right turn cancels it and gives 1.
        QTest::newRow("6, right") << 6 << int(JpegRotation::Turn::Right) << 3;
        QTest::newRow("8, right") << 8 << int(JpegRotation::Turn::Right) << 1;
        // 0 is no orientation value: it tells the test to write no tag. The picture then counts as
        // upright, and the turn has to add the tag.
        QTest::newRow("no tag, right") << 0 << int(JpegRotation::Turn::Right) << 6;
    }

    void tiffGetsItsOrientationTag()
    {
        QFETCH(int, before);
        QFETCH(int, turn);
        QFETCH(int, after);
        const QString path = m_dir.filePath(QStringLiteral("scan.tif"));
        QImageWriter writer(path, "tiff");
        writer.setCompression(1); // LZW
        QVERIFY2(writer.write(pattern(QImage::Format_RGB32, {40, 24})),
                 qPrintable(writer.errorString()));
        // These tags give the later comparison something to lose: camera text, an EXIF date and
        // colour data.
        QStringList arguments{"-Make=Tarvikscan", "-DateTimeOriginal=2011:02:03 04:05:06",
                              "-WhitePoint=0.3127 0.329",
                              "-PrimaryChromaticities=0.64 0.33 0.3 0.6 0.15 0.06"};
        // The # suffix makes exiftool take the value as a raw number instead of a description.
        if (before > 0)
            arguments << "-Orientation#=" + QString::number(before);
        QVERIFY(FixtureFiles::exiftool(path, arguments));
        const QJsonObject original = tags(path);
        // 5 is the TIFF code for LZW. This confirms that the fixture really is compressed before
        // its survival is tested.
        QCOMPARE(original["IFD0:Compression"].toInt(), 5);

        const ImageRotator::Prepared turned =
            ImageRotator::prepareNow(path, JpegRotation::Turn(turn));
        QVERIFY2(turned.status == ImageRotator::Status::Ready, qPrintable(turned.error));
        QVERIFY(turned.tagged);
        QVERIFY(!turned.lossy);
        const QString result = m_dir.filePath(QStringLiteral("scan-turned.tif"));
        QVERIFY(FixtureFiles::write(result, turned.bytes));
        QJsonObject read = tags(result);
        QCOMPARE(read["IFD0:Orientation"].toInt(), after);
        // The orientation has been checked by itself, so it leaves both sides. SourceFile holds
        // the path given to exiftool and has to differ, so it is copied over. Comparing the whole
        // objects then catches added tags as well as lost or altered ones.
        read.remove("IFD0:Orientation");
        QJsonObject expected = original;
        expected.remove("IFD0:Orientation");
        expected["SourceFile"] = read["SourceFile"];
        QCOMPARE(read, expected);
        // The picture data as it was stored.
        QCOMPARE(decoded(turned.bytes), decoded(FixtureFiles::read(path)));
    }

    // A PNG's pixels turn exactly (a decode equals the original's decode turned)
    // and every chunk but the header, the picture data and the pixel size stays
    // as it was, in its place.
    void pngKeepsEveryChunk_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("background"); // bKGD for the colour type
        QTest::addColumn<int>("turn");
        // The size of bKGD depends on the colour type: one byte for a palette index, two for a
        // grey sample, six for three 16-bit RGB samples.
        QTest::newRow("palette, right") << int(QImage::Format_Indexed8) << QByteArray(1, '\3')
                                        << int(JpegRotation::Turn::Right);
        QTest::newRow("RGBA, left") << int(QImage::Format_ARGB32) << QByteArray(6, '\x7F')
                                    << int(JpegRotation::Turn::Left);
        QTest::newRow("16-bit grey, half") << int(QImage::Format_Grayscale16)
                                           << QByteArray(2, '\x20') << int(JpegRotation::Turn::Half);
        QTest::newRow("1-bit, right") << int(QImage::Format_Mono) << QByteArray(1, '\1')
                                      << int(JpegRotation::Turn::Right);
    }

    void pngKeepsEveryChunk()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, background);
        QFETCH(int, turn);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        // Unequal sides make a missed swap visible. Neither 37 nor 21 is a multiple of 8, so 1-bit
        // rows end in a partly filled byte both before and after a quarter turn.
        const QImage picture = pattern(QImage::Format(format), {37, 21});
        QVERIFY(picture.save(&written, "PNG"));
        // gAMA and cHRM store values times 100000, so 31270 is 0.3127. The two pHYs densities
        // differ so that their swap shows. The text needs its explicit length, 7 + 1 + 7 = 15,
        // because of the zero byte after the keyword.
        const QByteArray extra = pngChunk("gAMA", be32(45455))
            + pngChunk("cHRM", be32(31270) + be32(32900) + be32(64000) + be32(33000) + be32(30000)
                                   + be32(60000) + be32(15000) + be32(6000))
            + pngChunk("pHYs", be32(2835) + be32(5670) + QByteArray(1, '\1'))
            + pngChunk("bKGD", background)
            + pngChunk("tEXt", QByteArray("Comment\0keep me", 15));
        const QByteArray original = withChunks(written.data(), extra);
        const QString path = m_dir.filePath(QStringLiteral("drawing.png"));
        QVERIFY(FixtureFiles::write(path, original + "after the end"));

        const ImageRotator::Prepared turned =
            ImageRotator::prepareNow(path, JpegRotation::Turn(turn));
        QVERIFY2(turned.status == ImageRotator::Status::Ready, qPrintable(turned.error));
        QVERIFY(!turned.lossy);
        QVERIFY(turned.bytes.endsWith("after the end"));

        const bool swap = JpegRotation::Turn(turn) != JpegRotation::Turn::Half;
        // Both sides go to 16 bits per channel, so the grey row is compared without rounding to 8
        // bits.
        const QImage before = decoded(original).convertToFormat(QImage::Format_RGBA64);
        const QImage after = decoded(turned.bytes).convertToFormat(QImage::Format_RGBA64);
        // Checked before any conversion: the turn must not change the decoded pixel format, for
        // instance by expanding a palette.
        QCOMPARE(decoded(turned.bytes).format(), decoded(original).format());
        const int w = before.width();
        const int h = before.height();
        QCOMPARE(after.size(), swap ? QSize(h, w) : QSize(w, h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Where the pixel at x, y must land. For the 37 × 21 picture the top left pixel
                // goes to 20,0 on a right turn, to 0,36 on a left turn and to 36,20 on a half
                // turn.
                const QPoint to = JpegRotation::Turn(turn) == JpegRotation::Turn::Right
                    ? QPoint(h - 1 - y, x)
                    : JpegRotation::Turn(turn) == JpegRotation::Turn::Left ? QPoint(y, w - 1 - x)
                                                                           : QPoint(w - 1 - x, h - 1 - y);
                if (after.pixelColor(to) != before.pixelColor(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 went wrong").arg(x).arg(y)));
            }
        }

        const QList<Chunk> was = chunksOf(original);
        // "after the end" is 13 bytes, enough for chunksOf to take it for another chunk.
        const QList<Chunk> now = chunksOf(turned.bytes.chopped(13));
        QStringList kept, keptNow;
        // Picture data is left out of the lists because turned pixels compress differently and may
        // fill another number of IDAT chunks. The remaining types must match in order and count.
        for (const Chunk &chunk : was) {
            if (chunk.type == "IDAT")
                continue;
            kept << QString::fromLatin1(chunk.type);
        }
        for (const Chunk &chunk : now) {
            if (chunk.type == "IDAT")
                continue;
            keptNow << QString::fromLatin1(chunk.type);
        }
        QCOMPARE(keptNow, kept);
        // The two indices advance in pairs, but each skips its own run of IDAT chunks, so they
        // meet again at the next kept chunk. The + 1 bounds keep both within their lists.
        for (qsizetype i = 0, j = 0; i < was.size() && j < now.size(); ++i, ++j) {
            while (was[i].type == "IDAT" && i + 1 < was.size())
                ++i;
            while (now[j].type == "IDAT" && j + 1 < now.size())
                ++j;
            // Within the chunk, the width is at 8, the height at 12, and the five bytes from 16
            // are bit depth, colour type, compression, filter and interlace. The checksum is left
            // out since it changes with the size.
            if (was[i].type == "IHDR") {
                QCOMPARE(now[j].bytes.mid(8, 4), was[i].bytes.mid(swap ? 12 : 8, 4));
                QCOMPARE(now[j].bytes.mid(16, 5), was[i].bytes.mid(16, 5));
            } else if (was[i].type == "pHYs" && swap) {
                // Densities belong to axes, so a quarter turn exchanges them: 2835 by 5670 becomes
                // 5670 by 2835.
                QCOMPARE(now[j].bytes.mid(8, 4), was[i].bytes.mid(12, 4));
                QCOMPARE(now[j].bytes.mid(12, 4), was[i].bytes.mid(8, 4));
            } else {
                QCOMPARE(now[j].bytes, was[i].bytes);
            }
        }
        // exiftool reads what a viewer reads.
        const QString result = m_dir.filePath(QStringLiteral("drawing-turned.png"));
        QVERIFY(FixtureFiles::write(result, turned.bytes));
        const QJsonObject read = tags(result);
        // exiftool reports the inverse of the stored 0.45455.
        QCOMPARE(read["PNG:Gamma"].toDouble(), 2.2);
        QCOMPARE(read["PNG:WhitePointX"].toDouble(), 0.3127);
        QCOMPARE(read["PNG:Comment"].toString(), QString("keep me"));
        QVERIFY(read.contains("PNG:BackgroundColor"));
    }

    void animatedPngsAreRefused()
    {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QVERIFY(pattern(QImage::Format_RGB32, {8, 8}).save(&written, "PNG"));
        // acTL announces an animation, here two frames. No frame chunks follow, so the refusal has
        // to come from this chunk alone.
        const QByteArray animated =
            withChunks(written.data(), pngChunk("acTL", be32(2) + be32(0)));
        const PngRotation::Result result = PngRotation::turn(animated, JpegTransform::Op::Rot90);
        QCOMPARE(result.error, QStringLiteral("animated PNGs are not turned"));
    }

    // A header that claims far more pixels than its data holds is refused
    // before anything is allocated for it.
    void implausiblePngIsRefused()
    {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QVERIFY(pattern(QImage::Format_RGB32, {8, 8}).save(&written, "PNG"));
        QByteArray lying = written.data();
        // The 13 header bytes start at 16, after the signature, the length and the type. Width and
        // height are the first two numbers in them.
        QByteArray header = lying.mid(16, 13);
        qToBigEndian(quint32(60000), header.data());
        qToBigEndian(quint32(60000), header.data() + 4);
        // Replaces the whole 25-byte chunk, 4 + 4 + 13 + 4, with a freshly computed checksum. The
        // size claim is then what gets the file refused, not a damaged header.
        lying.replace(8, 25, pngChunk("IHDR", header));
        const PngRotation::Result result = PngRotation::turn(lying, JpegTransform::Op::Rot90);
        QVERIFY2(result.error.startsWith(QStringLiteral("it declares 60000 × 60000 pixels")),
                 qPrintable(result.error));
    }
};

} // namespace tarvik_tests::image_rotation_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::image_rotation_test::ImageRotationTest)
#include "image_rotation_test.moc"
