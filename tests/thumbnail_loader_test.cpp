#include "image_test_files.h"
#include "services/images/pdf_thumb_tables.h"
#include "services/images/thumbnail_loader.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::thumbnail_loader_test {

using namespace tarvik;

using namespace ImageTestFiles;

namespace {

constexpr int edge = 28;

bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40
        && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

// The colour at a fraction of the thumbnail's width and height.
QColor at(const QImage &image, double x, double y)
{
    return image.pixelColor(int(image.width() * x), int(image.height() * y));
}

} // namespace

class ThumbnailLoaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    HostFixture m_host;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        return FixtureFiles::write(path(name), bytes) ? path(name) : QString();
    }

    // Asks until the loader answers for `item`; the image it settled on.
    static QImage settle(ThumbnailLoader &loader, const FileItem &item, int size = edge)
    {
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        QImage image = loader.thumbnail(item, size);
        if (!image.isNull())
            return image;
        const bool arrived = QTest::qWaitFor([&] {
            return std::any_of(ready.begin(), ready.end(), [&](const QList<QVariant> &args) {
                return args.at(0).toString() == item.path();
            });
        }, 15000);
        return arrived ? loader.thumbnail(item, size) : QImage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void thumbnailsArriveAtTheirSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("jpeg") << FixtureFiles::makeJpeg(m_dir.path(), "a.jpg", {400, 300})
                              << 28 << QColor(Qt::darkCyan);
        QTest::newRow("jpeg, largest scale") << path("a.jpg") << 112 << QColor(Qt::darkCyan);
        QTest::newRow("png") << FixtureFiles::makePng(m_dir.path(), "b.png", {30, 90}, Qt::blue) << 56
                             << QColor(Qt::blue);
        QTest::newRow("pdf") << makePdf(m_dir.path(), "c.pdf", Qt::red) << 28 << QColor(Qt::red);
        QTest::newRow("jpeg named .heic")
            << FixtureFiles::makeJpeg(m_dir.path(), "phone.heic", {400, 300}) << 28
            << QColor(Qt::darkCyan);
    }

    void thumbnailsArriveAtTheirSize()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(QColor, centre);
        QVERIFY(!file.isEmpty());
        ThumbnailLoader loader;
        const QImage image = settle(loader, FixtureFiles::itemAt(file), size);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(2 * size, 2 * size));
        QCOMPARE(image.deviceIndependentSize(), QSizeF(size, size));
        QVERIFY(near(at(image, 0.6, 0.6), centre));
        // Rounded corners: the very corner pixel is see-through.
        QVERIFY(image.pixelColor(0, 0).alpha() < 128);
    }

    // The camera stored the picture on its side and says so in the EXIF
    // orientation; the thumbnail shows it upright.
    void exifOrientationIsApplied()
    {
        const QString file = FixtureFiles::makeJpeg(m_dir.path(), "turned.jpg", {96, 64});
        QVERIFY(FixtureFiles::exiftool(file, {"-Orientation#=6"}));
        ThumbnailLoader loader;
        const QImage image = settle(loader, FixtureFiles::itemAt(file));
        QVERIFY(!image.isNull());
        // Stored: yellow top-left quarter. Turned a quarter clockwise, it is top-right.
        QVERIFY(near(at(image, 0.75, 0.2), Qt::yellow));
        QVERIFY(near(at(image, 0.25, 0.2), Qt::darkCyan));
    }

    void filesWithoutThumbnail_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("decodeTried");
        QTest::newRow("corrupt jpeg") << makeCorruptJpeg(m_dir.path(), "broken.jpg") << true;
        QTest::newRow("60000 x 60000 png")
            << makeHugePng(m_dir.path(), "bomb.png", 60000, 60000) << true;
        QTest::newRow("text named .png") << writeFile("liar.png", "not an image") << true;
        QTest::newRow("webp is not previewable")
            << FixtureFiles::makeJpeg(m_dir.path(), "phone.webp") << false;
        QTest::newRow("text") << FixtureFiles::makePng(m_dir.path(), "notes.txt", {8, 8}, Qt::red) << false;
        QTest::newRow("folder") << m_dir.path() << false;
    }

    void filesWithoutThumbnail()
    {
        QFETCH(QString, file);
        QFETCH(bool, decodeTried);
        ThumbnailLoader loader;
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        const FileItem item = FixtureFiles::itemAt(file);
        QVERIFY(loader.thumbnail(item, edge).isNull());
        if (decodeTried)
            QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 15000);
        // A failure is remembered: asking again decodes nothing more.
        QVERIFY(loader.thumbnail(item, edge).isNull());

        // The loader goes on working after a bad file.
        const QString good = FixtureFiles::makePng(m_dir.path(), "after.png", {20, 20}, Qt::green);
        QVERIFY(!settle(loader, FixtureFiles::itemAt(good)).isNull());
        QCOMPARE(ready.count({QVariant(file)}), decodeTried ? 1 : 0);
    }

    void cacheFollowsModificationTime()
    {
        const QString file = FixtureFiles::makePng(m_dir.path(), "changing.png", {40, 40}, Qt::red);
        ThumbnailLoader loader;
        const FileItem before = FixtureFiles::itemAt(file);
        QVERIFY(near(at(settle(loader, before), 0.5, 0.5), Qt::red));

        QVERIFY(!FixtureFiles::makePng(m_dir.path(), "changing.png", {40, 40}, Qt::blue).isEmpty());
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(before.modified().addSecs(60),
                                    QFileDevice::FileModificationTime));
        touched.close();
        const FileItem after = FixtureFiles::itemAt(file);
        QVERIFY(after.modified() != before.modified());

        // The old listing entry still gets the cached picture; the new one a fresh one.
        QVERIFY(near(at(loader.thumbnail(before, edge), 0.5, 0.5), Qt::red));
        QVERIFY(near(at(settle(loader, after), 0.5, 0.5), Qt::blue));
    }

    // Rotation keeps a file's modification time, so the caches have to be emptied.
    void clearDecodesAfresh()
    {
        const QString file = FixtureFiles::makePng(m_dir.path(), "rotated.png", {40, 40}, Qt::red);
        const FileItem item = FixtureFiles::itemAt(file);
        ThumbnailLoader loader;
        QVERIFY(near(at(settle(loader, item), 0.5, 0.5), Qt::red));
        QVERIFY(!FixtureFiles::makePng(m_dir.path(), "rotated.png", {40, 40}, Qt::blue).isEmpty());
        QVERIFY(near(at(loader.thumbnail(item, edge), 0.5, 0.5), Qt::red));
        loader.forget(item.path());
        loader.clear();
        QVERIFY(near(at(settle(loader, item), 0.5, 0.5), Qt::blue));
    }

    void pdfTablesAreSharedAndKeyedByPath()
    {
        const QString file = makePdf(m_dir.path(), "shared.pdf", Qt::green);
        const FileItem item = FixtureFiles::itemAt(file);
        {
            ThumbnailLoader first;
            QVERIFY(!settle(first, item, 28).isNull());
        }
        QVERIFY(PdfThumbTables::pdfThumbCache().contains(file));
        QVERIFY(!PdfThumbTables::pdfThumbLoading().contains(file));
        // Another loader, another scale: served from the table at once, no host call.
        ThumbnailLoader second;
        const QImage image = second.thumbnail(item, 84);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(168, 168));
        QVERIFY(near(at(image, 0.5, 0.5), Qt::green));
    }

    void failedPdfIsAskedForAgain()
    {
        QVERIFY(FixtureFiles::write(path("garbage.pdf"), QByteArray("%PDF-1.4\nxref junk")));
        const FileItem item = FixtureFiles::itemAt(path("garbage.pdf"));
        ThumbnailLoader loader;
        QVERIFY(loader.thumbnail(item, edge).isNull());
        QVERIFY(PdfThumbTables::pdfThumbLoading().contains(item.path()));
        // The host's error settles the request without a picture; the next drawing asks again.
        QTRY_VERIFY_WITH_TIMEOUT(!PdfThumbTables::pdfThumbLoading().contains(item.path()), 15000);
        QVERIFY(!PdfThumbTables::pdfThumbCache().contains(item.path()));
        QVERIFY(loader.thumbnail(item, edge).isNull());
        QVERIFY(PdfThumbTables::pdfThumbLoading().contains(item.path()));
        QTRY_VERIFY_WITH_TIMEOUT(!PdfThumbTables::pdfThumbLoading().contains(item.path()), 15000);
    }

    void rowsThatScrolledAwayAreDropped()
    {
        ThumbnailLoader loader;
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        QList<FileItem> items;
        // The two rows that start at once are large, so both workers stay busy while
        // the rest is queued and trimmed, even on a loaded machine.
        for (int i = 0; i < 13; ++i) {
            const QSize size = i < 2 ? QSize(6000, 4000) : QSize(1200, 900);
            items.append(FixtureFiles::itemAt(FixtureFiles::makeJpeg(
                m_dir.path(), QStringLiteral("s%1.jpg").arg(i), size)));
        }
        // Rows 0 and 1 start decoding at once; row 2 waits longest, since the newest
        // request goes first, so once it arrives every row queued after it has had its turn.
        for (const FileItem &item : items)
            loader.thumbnail(item, edge);
        QSet<QString> visible{items[2].path()};
        for (const FileItem &item : items.mid(10))
            visible.insert(item.path());
        loader.keepOnly(visible);
        QTRY_VERIFY_WITH_TIMEOUT(ready.contains({QVariant(items[2].path())}), 15000);
        for (const FileItem &item : items.mid(10))
            QVERIFY(!loader.thumbnail(item, edge).isNull());
        for (const FileItem &item : items.mid(3, 7))
            QVERIFY2(!ready.contains({QVariant(item.path())}), qPrintable(item.name()));
    }
};

} // namespace tarvik_tests::thumbnail_loader_test

TARVIK_TEST_MAIN(tarvik_tests::thumbnail_loader_test::ThumbnailLoaderTest)
#include "thumbnail_loader_test.moc"
