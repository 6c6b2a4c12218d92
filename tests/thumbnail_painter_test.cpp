/*
 * Draws a file's icon or its decoded picture into a transparent 40 x 40 cell and counts the pixels
 * of one expected colour. The first three rows pass a null thumbnail, so the item alone has to
 * decide the icon. The last row passes a filled image, which has to come out at its exact size.
 */
#include "image_test_files.h"
#include "support/test_main.h"
#include "views/thumbnail_painter.h"

#include <QPainter>
#include <QTest>

namespace tarvik_tests::thumbnail_painter_test {

using namespace tarvik;

using ImageTestFiles::fileNamed;

namespace {

// How many pixels of the cell came out in `colour` (the icons are drawn in one colour).
int pixelsOf(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // QColor::rgb() reports the colour as opaque, so the separate alpha test is what keeps
            // half-transparent edge pixels out of the count.
            count += pixel.alpha() == 255 && pixel.rgb() == colour.rgb();
        }
    }
    return count;
}

} // namespace

class ThumbnailPainterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paints_data()
    {
        QTest::addColumn<FileItem>("item");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("folder icon, blue-grey") << fileNamed("Trip", true) << false
                                                << QColor(0x60, 0x7d, 0x8b);
        QTest::newRow("heic icon, grey") << fileNamed("a.heic") << false << QColor(0x9e, 0x9e, 0x9e);
        QTest::newRow("document icon, grey") << fileNamed("a.pdf") << false
                                             << QColor(0x9e, 0x9e, 0x9e);
        QTest::newRow("decoded picture") << fileNamed("a.jpg") << true << QColor(Qt::magenta);
    }

    void paints()
    {
        QFETCH(FileItem, item);
        QFETCH(bool, decoded);
        QFETCH(QColor, colour);
        QImage thumbnail;
        if (decoded) {
            // 56 pixels at a ratio of 2 cover 28 logical units, the edge handed to paint().
            thumbnail = QImage(56, 56, QImage::Format_ARGB32_Premultiplied);
            thumbnail.fill(colour);
            thumbnail.setDevicePixelRatio(2);
        }
        QImage cell(40, 40, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        ThumbnailPainter::paint(painter, cell.rect(), item, thumbnail, 28);
        painter.end();
        QVERIFY(pixelsOf(cell, colour) > 0);
        // Centred, within the edge: the cell's corners stay empty.
        QCOMPARE(cell.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(cell.pixelColor(39, 39).alpha(), 0);
        // A square of 28 centred in 40 leaves a margin of 6; all 784 pixels must keep the exact
        // colour, so no edge may be softened.
        if (decoded)
            QCOMPARE(pixelsOf(cell, colour), 28 * 28);
    }
};

} // namespace tarvik_tests::thumbnail_painter_test

TARVIK_TEST_MAIN(tarvik_tests::thumbnail_painter_test::ThumbnailPainterTest)
#include "thumbnail_painter_test.moc"
