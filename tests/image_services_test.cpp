/*
 * Checks the two picture calls of DesktopServices: rendering a PDF page to PNG and converting a
 * picture file to JPEG. A test builds its input in a shared temporary directory, calls the
 * service, and turns the Base64 text of the reply back into an image whose size and sampled pixels
 * it compares. Failure tests compare the reply's error code and message instead. The page size
 * arithmetic is also tested directly through PdfPageRenderer::fit, without a file. Tests that need
 * a HEIC file are skipped when none can be encoded.
 */
#include "host/desktop/desktop_services.h"
#include "host/desktop/pdf_page_renderer.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace tarvik_tests::image_services_test {

using namespace tarvik;

namespace {

// The bytes of a success reply that carries Base64 text.
QByteArray payload(const ChannelReply &reply)
{
    // An error reply or a value that is not a string gives an empty array. No image can be loaded
    // from that, so the caller's size or signature check fails.
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QString)
        return {};
    // Strict decoding: a character outside the Base64 alphabet makes the result invalid instead of
    // being skipped, so a malformed reply cannot pass.
    const auto decoded = QByteArray::fromBase64Encoding(reply.value().toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// A one-page PDF drawn with Qt's own writer, page size in points.
bool writeQtPdf(const QString &path, const QPageLayout &layout,
                const std::function<void(QPainter &)> &paint = {})
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the paint callbacks can use page
    // coordinates directly.
    writer.setResolution(72);
    if (!writer.setPageLayout(layout))
        return false;
    QPainter painter(&writer);
    if (paint)
        paint(painter);
    // end() finishes the document, so the file is complete before a test opens it. A failure to
    // finish is reported to the caller.
    return painter.end();
}

QPageLayout pointLayout(const QSizeF &points,
                        QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    // ExactMatch keeps the given size from being replaced by a nearby standard one. Without
    // margins the painter's origin is the corner of the page. For landscape the size is still
    // given upright: 612 × 792 becomes a page 792 wide and 612 high.
    return QPageLayout(QPageSize(points, QPageSize::Point, {}, QPageSize::ExactMatch),
                       orientation, QMarginsF());
}

// A hand-made one-page PDF, for page boxes and dictionaries Qt never writes. The
// page paints a blue 100 × 50 point rectangle in its lower left corner.
QByteArray handMadePdf(const QByteArray &mediaBox, const QByteArray &pageExtra = {},
                       const QByteArray &trailerExtra = {}, const QByteArray &extraObject = {})
{
    const QByteArray content = "0 0 1 rg 0 0 100 50 re f\n";
    // An object's number is its place in this list plus one, and the references rely on it: 2 is
    // the page tree, 3 the page, 4 its content. Reordering the list would break them.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Contents 4 0 R " + pageExtra
            + " >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "endstream",
    };
    // The optional object is always number 5, so text passed in `trailerExtra` can refer to it as
    // "5 0 R".
    if (!extraObject.isEmpty())
        objects.append(extraObject);
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position where each object starts, so it is
        // noted before the object is appended.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. Every entry must be exactly 20 bytes: ten digits of offset, five of generation, the
    // letter, the separators, and a space before the newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R "
           + trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Compares red, green and blue separately, each within the tolerance. Alpha is not looked at, so a
// test that cares about it must check it separately.
bool near(QRgb pixel, QColor expected, int tolerance = 12)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance
           && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Left half red, right half blue: shows size, colours and any turn at a glance.
QImage twoColourImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::red);
    // The right part takes whatever the left leaves, so an odd width is still covered: 5 splits
    // into 2 and 3. This matters because a new QImage starts with undefined pixels.
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// The checksum of a PNG chunk, taken over its type and data. The mask in the inner loop applies
// the polynomial only when the bit shifted out is one.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    // Takes the bytes from the top down with shifts of 24, 16, 8 and 0, so 60000 (0xEA60) becomes
    // 00 00 EA 60.
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

// A PNG header that claims a huge canvas, followed by no real image data.
QByteArray hugePngHeader(quint32 width, quint32 height)
{
    const QByteArray ihdr = "IHDR" + bigEndian(width) + bigEndian(height) + "\x08\x02\x00\x00\x00";
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + bigEndian(13) + ihdr + bigEndian(crc32(ihdr));
}

} // namespace

class ImageServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard locations to separate test directories, so a run does not touch the
        // user's own files. It has to happen before any service is used.
        QStandardPaths::setTestModeEnabled(true);
        // Every fixture goes into this directory. A failure here stops the run before the tests
        // start.
        QVERIFY(m_dir.isValid());
    }

    // ---- renderPdfPage ----

    void pdfFollowsTheSizeRule_data()
    {
        QTest::addColumn<QPageLayout>("layout");
        QTest::addColumn<int>("maxDimension");
        QTest::addColumn<QSize>("expected");
        // The longer side becomes the limit and the shorter follows with its fraction cut off: 595
        // × 800 / 842 is 565.3, giving 565.
        QTest::newRow("A4 at 800") << pointLayout(QSizeF(595, 842)) << 800 << QSize(565, 800);
        QTest::newRow("Letter landscape at 800")
            << pointLayout(QSizeF(612, 792), QPageLayout::Landscape) << 800 << QSize(800, 618);
        QTest::newRow("Letter at 400") << pointLayout(QSizeF(612, 792)) << 400 << QSize(309, 400);
        // Shows cutting against rounding: 612 × 128 / 792 is 98.9, and the result is 98, not 99.
        QTest::newRow("Letter at thumbnail size")
            << pointLayout(QSizeF(612, 792)) << 128 << QSize(98, 128);
        // The limit itself is held at 4096, and the width follows from that: 612 × 4096 / 792 is
        // 3165.09.
        QTest::newRow("request above the cap")
            << pointLayout(QSizeF(612, 792)) << 100000 << QSize(3165, 4096);
    }

    void pdfFollowsTheSizeRule()
    {
        QFETCH(QPageLayout, layout);
        QFETCH(int, maxDimension);
        QFETCH(QSize, expected);
        const QString path = m_dir.filePath(QStringLiteral("page.pdf"));
        QVERIFY(writeQtPdf(path, layout));
        const QByteArray png = payload(DesktopServices().renderPdfPage(path, maxDimension));
        QVERIFY(png.startsWith("\x89PNG\r\n\x1A\n"));
        const QImage image = QImage::fromData(png, "PNG");
        QCOMPARE(image.size(), expected);
    }

    void pdfTruncatesTowardZero()
    {
        // 55 × (56 / 55) is 55.99999999999999 in binary floating point.
        const QString path = m_dir.filePath(QStringLiteral("small.pdf"));
        QVERIFY(FixtureFiles::write(path, handMadePdf("[0 0 55 40]")));
        const QImage image = QImage::fromData(payload(DesktopServices().renderPdfPage(path, 56)));
        // Cut to 55, one less than the limit asked for. Rounding, or multiplying before dividing,
        // would give 56. The height is 40 × 56 / 55 = 40.7, cut to 40.
        QCOMPARE(image.size(), QSize(55, 40));
    }

    void pdfTransparencyIsWhite()
    {
        const QString path = m_dir.filePath(QStringLiteral("transparent.pdf"));
        // Half-transparent blue over the top left 100 points, with the rest of the page left
        // unpainted.
        QVERIFY(writeQtPdf(path, pointLayout(QSizeF(595, 842)), [](QPainter &painter) {
            painter.fillRect(QRectF(0, 0, 100, 100), QColor(0, 0, 255, 128));
        }));
        const QImage image = QImage::fromData(payload(DesktopServices().renderPdfPage(path, 800)));
        QCOMPARE(image.size(), QSize(565, 800));
        // A point far from the patch. It must be exactly white and fully opaque, which shows that
        // the page was laid on a white ground.
        QVERIFY(near(image.pixel(400, 600), Qt::white, 0));
        QCOMPARE(qAlpha(image.pixel(400, 600)), 255);
        // The scale is 800 / 842, so the patch covers about 95 pixels and 40,40 lies well inside
        // it. Blue at alpha 128 over white leaves 255 - 128 = 127 in red and green.
        QVERIFY2(near(image.pixel(40, 40), QColor(127, 127, 255)),
                 qPrintable(QColor(image.pixel(40, 40)).name()));
    }

    void pdfIgnoresPageRotation()
    {
        // Drawn as the media box lies: portrait, the blue corner at the bottom left.
        const QString path = m_dir.filePath(QStringLiteral("rotated.pdf"));
        // Following /Rotate would give a landscape picture. The expected 309 × 400 comes from the
        // media box alone.
        QVERIFY(FixtureFiles::write(path, handMadePdf("[0 0 612 792]", "/Rotate 90")));
        const QImage image = QImage::fromData(payload(DesktopServices().renderPdfPage(path, 400)));
        QCOMPARE(image.size(), QSize(309, 400));
        // The scale is 400 / 792, so the 100 × 50 point rectangle covers about 50 × 25 pixels. PDF
        // coordinates start at the bottom, which puts it in the last rows of the image, where
        // 5,395 falls.
        QVERIFY(near(image.pixel(5, 395), Qt::blue));
        QVERIFY(near(image.pixel(300, 5), Qt::white));
    }

    void pdfFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("maxDimension");
        QTest::addColumn<QString>("message");
        // Two messages separate the causes: the first is for a document that cannot be opened or
        // has no page, the second for a page that opens but gives no usable pixel size.
        const QString open = QStringLiteral("Could not open PDF");
        const QString context = QStringLiteral("Could not create graphics context");
        QTest::newRow("text file") << QByteArray("just some words\n") << 800 << open;
        QTest::newRow("empty file") << QByteArray() << 800 << open;
        QTest::newRow("garbage after the header")
            << QByteArray("%PDF-1.7\n1 0 obj <</Type /Catalog /Pages 9 0 R>>\nxref\n0 9\nzz\n"
                          "trailer <</Root 1 0 R /Size -3>>\nstartxref\n99999\n%%EOF\n")
            << 800 << open;
        QTest::newRow("no pages")
            << handMadePdf("[0 0 612 792]").replace("/Count 1", "/Count 0").replace("[3 0 R]", "[]")
            << 800 << open;
        const QByteArray filler(32, '\x5A');
        // The encryption dictionary goes in as object 5, which the trailer names. /O and /U have
        // the required 32 bytes but are filler, not values computed from a password.
        QTest::newRow("password protected")
            << handMadePdf("[0 0 612 792]", {},
                           "/Encrypt 5 0 R /ID [<" + filler.toHex() + "><" + filler.toHex() + ">]",
                           "<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(32, 'O').toHex()
                               + "> /U <" + QByteArray(32, 'U').toHex() + "> >>")
            << 800 << open;
        // The scale is 800 / 5000 = 0.16, so the width comes to 0.00016 pixels and is cut to zero.
        QTest::newRow("sliver page too thin for a pixel")
            << handMadePdf("[0 0 0.001 5000]") << 800 << context;
        QTest::newRow("zero limit") << handMadePdf("[0 0 612 792]") << 0 << context;
        QTest::newRow("negative limit") << handMadePdf("[0 0 612 792]") << -5 << context;
    }

    void pdfFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, maxDimension);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("bad.pdf"));
        QVERIFY(FixtureFiles::write(path, content));
        const ChannelReply reply = DesktopServices().renderPdfPage(path, maxDimension);
        QVERIFY(reply.isError());
        QCOMPARE(reply.code(), QStringLiteral("PDF_ERROR"));
        QCOMPARE(reply.message(), message);
        // A failed call must leave the input file as it was.
        QCOMPARE(FixtureFiles::read(path), content);
    }

    void pdfOddPageBoxesNeverCrash_data()
    {
        QTest::addColumn<QByteArray>("mediaBox");
        QTest::newRow("zero size") << QByteArray("[0 0 0 0]");
        QTest::newRow("negative") << QByteArray("[0 0 -612 -792]");
        QTest::newRow("enormous") << QByteArray("[0 0 1e30 1e30]");
        QTest::newRow("not numbers") << QByteArray("[/a /b /c /d]");
    }

    void pdfOddPageBoxesNeverCrash()
    {
        // Poppler replaces a box it cannot use by a default Letter page before we see
        // it; either way the answer is a bounded PNG or PDF_ERROR.
        QFETCH(QByteArray, mediaBox);
        const QString path = m_dir.filePath(QStringLiteral("odd.pdf"));
        QVERIFY(FixtureFiles::write(path, handMadePdf(mediaBox)));
        const ChannelReply reply = DesktopServices().renderPdfPage(path, 800);
        if (reply.isError()) {
            QCOMPARE(reply.code(), QStringLiteral("PDF_ERROR"));
        } else {
            // A success must carry a readable PNG, so an empty payload fails here instead of
            // passing the size limit below.
            const QImage image = QImage::fromData(payload(reply), "PNG");
            QVERIFY(!image.isNull());
            QVERIFY(qMax(image.width(), image.height()) <= 800);
        }
    }

    void pdfFit_data()
    {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<int>("maxDimension");
        // The default QSize is invalid, and the rows use it to say that fit must return nothing.
        QTest::addColumn<QSize>("expected"); // invalid when there is no size
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("square") << QSizeF(100, 100) << 64 << QSize(64, 64);
        // Small pages are enlarged to the limit as well: the factor is 800 / 2 = 400.
        QTest::newRow("tiny page grows") << QSizeF(1, 2) << 800 << QSize(400, 800);
        QTest::newRow("zero") << QSizeF(0, 0) << 800 << QSize();
        QTest::newRow("zero width") << QSizeF(0, 842) << 800 << QSize();
        QTest::newRow("negative") << QSizeF(-595, 842) << 800 << QSize();
        QTest::newRow("infinite") << QSizeF(inf, 842) << 800 << QSize();
        QTest::newRow("not a number") << QSizeF(nan, nan) << 800 << QSize();
        // The width is finite and positive, but scaling it down to 800 leaves the height far below
        // one pixel, so there is no size.
        QTest::newRow("extreme ratio") << QSizeF(1e30, 1) << 800 << QSize();
        // The largest int checks that the cap is applied before any arithmetic could overflow the
        // pixel size.
        QTest::newRow("capped") << QSizeF(100, 100) << std::numeric_limits<int>::max()
                                << QSize(PdfPageRenderer::maxPixelSide,
                                         PdfPageRenderer::maxPixelSide);
    }

    void pdfFit()
    {
        QFETCH(QSizeF, points);
        QFETCH(int, maxDimension);
        QFETCH(QSize, expected);
        const std::optional<PdfPageRenderer::Fit> fit = PdfPageRenderer::fit(points, maxDimension);
        // Whether there is a size is compared first, so a row that expects none fails if fit
        // returns one, and the value is read only when it exists.
        QCOMPARE(fit.has_value(), expected.isValid());
        if (fit)
            QCOMPARE(fit->pixels, expected);
    }

    // ---- convertHeicToJpeg ----

    void heicConvertsAtFullSize()
    {
        // Shot in Display P3, as phones do; the JPEG keeps the profile.
        QImage source = twoColourImage(64, 32);
        // This only labels the image with the profile. The pixel values stay the same, so pure red
        // and blue are still expected after the conversion.
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString heic = makeHeic(QStringLiteral("photo"), source);
        if (heic.isEmpty())
            QSKIP("heif-enc is not available");
        const QByteArray before = FixtureFiles::read(heic);
        const QByteArray jpeg = payload(DesktopServices().convertHeicToJpeg(heic));
        QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
        const QImage image = QImage::fromData(jpeg, "JPEG");
        QCOMPARE(image.size(), QSize(64, 32));
        // The samples sit far from the colour edge at x = 32, where lossy coding smears. The wide
        // tolerance allows for two lossy steps, HEIC and then JPEG.
        QVERIFY(near(image.pixel(8, 16), Qt::red, 40));
        QVERIFY(near(image.pixel(56, 16), Qt::blue, 40));
        // Display P3 uses the primaries that Qt calls DciP3D65. If the profile were lost, the same
        // numbers would be shown as different colours.
        QCOMPARE(image.colorSpace().primaries(), QColorSpace::Primaries::DciP3D65);
        QCOMPARE(FixtureFiles::read(heic), before);
    }

    void heicOrientationIsApplied()
    {
        const QString heic = makeHeic(QStringLiteral("turned"), twoColourImage(64, 32));
        if (heic.isEmpty())
            QSKIP("heif-enc is not available");
        // heif-enc writes no rotation, so its last property (pixi, 16 bytes) is
        // swapped for a padded 'irot' box of the same size: 90° anticlockwise.
        QByteArray bytes = FixtureFiles::read(heic);
        // A box starts with its 4-byte size, followed by its type, hence the step back by 4. When
        // the type is not found, the result is -5 and the test is skipped.
        const qsizetype pixi = bytes.indexOf("pixi") - 4;
        if (pixi < 0 || bytes.mid(pixi, 4) != QByteArray("\0\0\0\x10", 4))
            QSKIP("unexpected heif-enc output layout");
        // Size, type and one angle byte make 9 bytes, and 7 zeros fill up the 16. Keeping the
        // length means that no enclosing box size or stored offset needs changing. The explicit
        // length is needed because the literal begins with zero bytes.
        bytes.replace(pixi, 16, QByteArray("\0\0\0\x10irot\x01", 9) + QByteArray(7, '\0'));
        QVERIFY(FixtureFiles::write(heic, bytes));

        const QImage image = QImage::fromData(payload(DesktopServices().convertHeicToJpeg(heic)));
        QCOMPARE(image.size(), QSize(32, 64));
        QVERIFY(near(image.pixel(16, 56), Qt::red, 40)); // the left half went down
        QVERIFY(near(image.pixel(16, 8), Qt::blue, 40));
    }

    void otherImagesConvertToo()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.png"));
        QImage withAlpha(40, 20, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha. JPEG has no alpha, so merely dropping it would
        // give black; the white expected below shows that the picture is laid on white first.
        withAlpha.fill(Qt::transparent);
        QVERIFY(withAlpha.save(path));
        const QImage image =
            QImage::fromData(payload(DesktopServices().convertHeicToJpeg(path)), "JPEG");
        QCOMPARE(image.size(), QSize(40, 20));
        QVERIFY(near(image.pixel(10, 10), Qt::white, 8));
    }

    void heicFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text named .heic") << QStringLiteral("text");
        QTest::newRow("truncated HEIC") << QStringLiteral("truncated");
        QTest::newRow("HEIC claiming 60000 x 60000") << QStringLiteral("huge-side");
        QTest::newRow("HEIC claiming 20000 x 20000") << QStringLiteral("huge-area");
        QTest::newRow("PNG claiming 60000 x 60000") << QStringLiteral("huge-png");
        QTest::newRow("missing file") << QStringLiteral("missing");
    }

    void heicFailures()
    {
        QFETCH(QString, kind);
        // The kind is part of the name, so no row finds a file left by another. The "missing" row
        // depends on this, since it writes nothing at all.
        const QString path = m_dir.filePath(QStringLiteral("bad-%1.heic").arg(kind));
        if (kind == QLatin1String("text")) {
            QVERIFY(FixtureFiles::write(path, "not an image at all\n"));
        } else if (kind == QLatin1String("huge-png")) {
            QVERIFY(FixtureFiles::write(path, hugePngHeader(60000, 60000)));
        } else if (kind != QLatin1String("missing")) {
            // The "source-" name keeps the intact encoding apart from the damaged copy that is
            // written to `path`.
            const QString heic = makeHeic(QStringLiteral("source-") + kind, twoColourImage(64, 32));
            if (heic.isEmpty())
                QSKIP("heif-enc is not available");
            QByteArray bytes = FixtureFiles::read(heic);
            if (kind == QLatin1String("truncated")) {
                bytes.truncate(bytes.size() / 2);
            } else {
                // Every 'ispe' box claims the new size; nothing else changes.
                const quint32 side = kind == QLatin1String("huge-side") ? 60000 : 20000;
                // After the type come 4 bytes of version and flags, then width and height, so the
                // 8 bytes at + 8 are replaced. The length stays the same and nothing else moves.
                // The search resumes behind the type just found, so it always moves on.
                for (qsizetype at = bytes.indexOf("ispe"); at >= 0;
                     at = bytes.indexOf("ispe", at + 4))
                    bytes.replace(at + 8, 8, bigEndian(side) + bigEndian(side));
            }
            QVERIFY(FixtureFiles::write(path, bytes));
        }
        const ChannelReply reply = DesktopServices().convertHeicToJpeg(path);
        // Whatever the cause, the caller gets the same code and message, so one set of checks
        // serves all rows.
        QVERIFY(reply.isError());
        QCOMPARE(reply.code(), QStringLiteral("CONVERT_ERROR"));
        QCOMPARE(reply.message(), QStringLiteral("Could not convert HEIC to JPEG"));
    }

private:
    // Encodes the image with heif-enc; an empty path when the tool is missing.
    QString makeHeic(const QString &name, const QImage &image)
    {
        // The name becomes the file name, so two calls with the same name use the same path.
        const QString heic = m_dir.filePath(name + QStringLiteral(".heic"));
        return FixtureFiles::writeHeic(heic, image) ? heic : QString();
    }

    // Shared by all tests and removed with its contents when the test object is destroyed. Rows of
    // one test may reuse a name, so a fixture has to be written before it is read.
    QTemporaryDir m_dir;
};

} // namespace tarvik_tests::image_services_test

TARVIK_TEST_MAIN(tarvik_tests::image_services_test::ImageServicesTest)
#include "image_services_test.moc"
