/*
 * Feeds crafted files to metadata readers, host channel calls, writers and preview code, and
 * checks that they end with an empty result or an error instead of hanging. The data functions
 * list bytes together with flags for what may still succeed. The test bodies write those bytes
 * into one temporary folder, run the calls in turn and compare the file with the bytes it was made
 * from. Folder and host live for the whole run, so tests keep their file names apart with
 * prefixes. Two further tests cover positions out of range and an image too large to decode.
 */
#include "hostile_files.h"
#include "services/metadata/exif_service.h"
#include "services/images/file_detail_loader.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "image_test_files.h"
#include "services/images/image_decoder.h"
#include "services/ai/image_prep_service.h"
#include "services/images/pdf_thumb_tables.h"
#include "services/images/thumbnail_loader.h"
#include "support/test_main.h"
#include "views/file_detail_panel.h"
#include "views/file_preview_view.h"

#include <QCoroTask>
#include <QImageReader>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::hostile_files_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace HostileFiles;

} // namespace tarvik_tests::hostile_files_test

// The altitude column needs its type declared as a metatype. The macro has to stand at global
// scope, so the test namespace closes and reopens around it.
Q_DECLARE_METATYPE(std::optional<double>)

namespace tarvik_tests::hostile_files_test {

// Every reader and writer that can meet a file in a photo folder, on files made
// to hang, crash or trick them: each returns with nothing or an error, and the
// file keeps every byte.
class HostileFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase once test mode is on, and destroyed in cleanupTestCase rather than
    // together with the test object.
    std::unique_ptr<HostFixture> m_host;

    // Returns an empty string when the write fails. A row that checks for this stops early;
    // otherwise a missing file would also "give nothing" and the reader checks would pass for the
    // wrong reason.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return FixtureFiles::write(path, bytes) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Redirects the standard locations to test folders, so it has to come before the host is
        // built.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_host = std::make_unique<HostFixture>();
    }

    void cleanupTestCase() { m_host.reset(); }

    // These rows also serve the preview test, so the two flags must hold for both test bodies.
    void readersAndWritersGiveUpAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pdfMayRender"); // Poppler repairs some damage
        QTest::addColumn<bool>("pixelsIntact"); // only the metadata is damaged

        QTest::newRow("looping QuickTime named .jpg")
            << "movie.jpg" << loopingQuickTime() << false << false;
        QTest::newRow("looping boxes under a HEIF brand")
            << "movie.heic" << loopingQuickTime("heic") << false << false;
        QTest::newRow("EXIF segment past the end") << "short.jpg" << app1PastEnd() << false << false;
        // The one row with readable pixels: the whole rest of the JPEG follows the crafted
        // segment, whereas app1PastEnd keeps only 200 bytes of it.
        QTest::newRow("self-referencing IFDs") << "loop.jpg" << selfReferencingIfd() << false << true;
        QTest::newRow("60000 x 60000 PNG") << "bomb.png" << hugePng() << false << false;
        // The same bytes as the row above under another extension, so neither the name nor the
        // content alone may lead a reader astray.
        QTest::newRow("PNG bomb named .jpg") << "bomb.jpg" << hugePng() << false << false;
        QTest::newRow("garbage xref PDF") << "broken.pdf" << garbageXrefPdf() << true << false;
        QTest::newRow("truncated HEIF") << "cut.heic" << truncatedHeif() << false << false;
        QTest::newRow("truncated HEIF named .jpg") << "cut.jpg" << truncatedHeif() << false << false;
        QTest::newRow("empty .jpg") << "empty.jpg" << QByteArray() << false << false;
    }

    void readersAndWritersGiveUpAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdfMayRender);
        QFETCH(bool, pixelsIntact);
        const QString path = write(name, bytes);
        QVERIFY(!path.isEmpty());
        // Taken after the row's own file is written, so it holds that file and those of earlier
        // rows. Hidden files count too, which catches temporary copies with a leading dot.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

        ExifService exif;
        QCOMPARE(ExifService::readDateTimeOriginalNow(path), std::nullopt);
        QCOMPARE(ExifService::readGpsLocationNow(path), std::nullopt);
        QCOMPARE(QCoro::waitFor(exif.readDateTimeOriginal(path)), std::nullopt);
        QCOMPARE(QCoro::waitFor(exif.readGpsLocation(path)), std::nullopt);
        // Both no result at all and a result with no text in it count as finding nothing.
        const std::optional<ImageMetadata> metadata = QCoro::waitFor(exif.readImageMetadata(path));
        QVERIFY(!metadata || (!metadata->headline && !metadata->caption && !metadata->description));
        const std::optional<PhotoFacts> facts = QCoro::waitFor(exif.readPhotoFacts(path));
        QVERIFY(!facts || (!facts->date && !facts->gps && !facts->metadata));

        const ChannelReply read = HostFixture::call(QStringLiteral("readImageMetadata"), path);
        QVERIFY(read.isSuccess());
        // Over the channel, unreadable metadata is a success with an empty map, not an error.
        QCOMPARE(read.value().toMap(), QVariantMap());

        const ChannelReply pdf = HostFixture::call(
            QStringLiteral("renderPdfPage"),
            QVariantMap{{QStringLiteral("path"), path}, {QStringLiteral("maxDimension"), 4096}});
        // Only a successful render of the PDF row skips the check. For movie.jpg pdfMayRender is
        // false, so even a success fails here; for broken.pdf a failure must still carry
        // PDF_ERROR.
        if (!(pdfMayRender && pdf.isSuccess()))
            QCOMPARE(pdf.code(), QStringLiteral("PDF_ERROR"));

        // Sent for each row whatever its extension. Where it succeeds, the folder listing compared
        // at the end also shows that no output was left beside the source.
        const ChannelReply heic = HostFixture::call(QStringLiteral("convertHeicToJpeg"), path);
        if (pixelsIntact)
            QVERIFY(heic.isSuccess());
        else
            QCOMPARE(heic.code(), QStringLiteral("CONVERT_ERROR"));

        const QDateTime date(QDate(2019, 7, 4), QTime(14, 0));
        const GpsLocation place(48.8584, 2.2945, std::nullopt);
        // The row with intact pixels must be refused as well: its damaged EXIF is what the writers
        // would have to change.
        QVERIFY(!ExifService::writeDatesNow(ownStep, path, date).success());
        QVERIFY(!ExifService::writeGpsLocationNow(ownStep, path, place).success());
        QVERIFY(!QCoro::waitFor(exif.writeDates(ownStep, path, date)).success());
        QVERIFY(!QCoro::waitFor(exif.writeGpsLocation(ownStep, path, place)).success());

        // Compared before the title write, so it covers the reads, the conversions and the four
        // refused writes above.
        QCOMPARE(FixtureFiles::read(path), bytes);

        // The title write goes through exiv2's own writers: a refusal changes nothing.
        const QString copy = write(QStringLiteral("title-") + name, bytes);
        const ChannelReply title = HostFixture::call(
            QStringLiteral("writeImageMetadata"),
            QVariantMap{{QStringLiteral("path"), copy}, {QStringLiteral("title"), QStringLiteral("T")}});
        // A title write may succeed on some rows and then changes the bytes, which is why it works
        // on a copy and only a refusal is compared.
        if (!title.isSuccess()) {
            QCOMPARE(title.code(), QStringLiteral("META_ERROR"));
            QCOMPARE(FixtureFiles::read(copy), bytes);
        }
        // Removed before the listing is compared, or the copy itself would show up as an extra
        // file.
        QVERIFY(QFile::remove(copy));
        // No temporary copy is left behind by a refused write.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void previewsGiveNothingAndChangeNothing_data() { readersAndWritersGiveUpAndChangeNothing_data(); }

    // The row thumbnail, the detail panel's picture and reads: no picture where
    // the pixels are damaged, no EXIF values, and the file as it was.
    void previewsGiveNothingAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pdfMayRender);
        QFETCH(bool, pixelsIntact);
        // The prefix keeps these files apart from those the first test left in the same folder.
        const QString path = write(QStringLiteral("preview-") + name, bytes);
        QVERIFY(!path.isEmpty());
        const FileItem item = FixtureFiles::itemAt(path);

        // Null is expected exactly when the pixels are damaged. The PDF row must be null here too,
        // since pdfMayRender plays no part in these two direct decodes.
        QCOMPARE(ThumbnailLoader::decodeThumbnail(path, 56).isNull(), !pixelsIntact);
        QCOMPARE(ImageDecoder::decode(path, QSize(2048, 2048), ImageDecoder::Fit::Contain).isNull(),
                 !pixelsIntact);

        ThumbnailLoader loader;
        // Attached before the first request, so a signal sent early is not missed.
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        // A null first answer may only mean that loading has started. For a PDF the wait ends when
        // its path leaves the loading table, for images when the signal arrives, which has to
        // happen for a failed decode too.
        if (loader.thumbnail(item, 56).isNull()) {
            if (item.extension() == QLatin1String(".pdf")) {
                QTRY_VERIFY_WITH_TIMEOUT(!PdfThumbTables::pdfThumbLoading().contains(path), 15000);
            } else if (item.isPreviewable() || item.extension() == QLatin1String(".heic")) {
                QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 15000);
            }
        }
        // Asks again now that loading has ended. The PDF row is left out because either outcome is
        // allowed there.
        if (!pdfMayRender)
            QCOMPARE(loader.thumbnail(item, 56).isNull(), !pixelsIntact);

        // The picture the AI rename sends.
        const std::optional<PreparedImage> prepared =
            QCoro::waitFor(ImagePrepService().prepareForApi(path, 512));
        QCOMPARE(prepared.has_value(), pixelsIntact);

        FileDetailLoader details;
        FileDetailPanel panel;
        // Connected before setFile, so the panel sees the changes from the start.
        connect(&details, &FileDetailLoader::detailsChanged, &panel, &FileDetailPanel::setDetails);
        panel.show();
        details.setFile(item, 0);
        QTRY_VERIFY_WITH_TIMEOUT(details.details()->isComplete(), 15000);
        auto *preview = panel.findChild<FilePreviewView *>();
        QVERIFY(preview);
        // Holds for each row, the PDF included: the view shows a picture exactly when the loader
        // has one. The checks below then fix which of the two it must be.
        QCOMPARE(preview->showsImage(), !details.details()->preview.isNull());
        if (pixelsIntact)
            QVERIFY(preview->showsImage());
        else if (!pdfMayRender)
            QVERIFY(!preview->showsImage());
        for (const QLabel *label : panel.findChildren<QLabel *>()) {
            // Labels hidden inside the panel are skipped; only what a user would see counts.
            if (!label->isVisibleTo(&panel))
                continue;
            QVERIFY(label->accessibleDescription() != QLatin1String("EXIF Date"));
            QVERIFY(label->accessibleDescription() != QLatin1String("Altitude"));
        }

        QCOMPARE(FixtureFiles::read(path), bytes);
    }

    // A stored location bucket may hold any number; one off the globe is not
    // written (EXIF would truncate it) and the photo stays as it was.
    void positionOffTheGlobeIsNotWritten_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("altitude");
        QTest::addColumn<bool>("written");
        const std::optional<double> none;
        // This latitude is beyond even the range of a float, whose largest value is about 3.4e38.
        QTest::newRow("huge latitude") << 4.2e38 << 2.0 << none << false;
        QTest::newRow("latitude 91") << 91.0 << 0.0 << none << false;
        QTest::newRow("longitude -180.5") << 0.0 << -180.5 << none << false;
        // The limits themselves are valid: -90 and 180 must be written, while 91 and -180.5 are
        // refused.
        QTest::newRow("corner of the map") << -90.0 << 180.0 << none << true;
        // Dropping the altitude while saying "placed" would be a lie.
        QTest::newRow("altitude 1e308") << 48.0 << 2.0 << std::optional(1e308) << false;
        // EXIF stores the altitude as an unsigned fraction with a separate below-sea-level mark,
        // so depth is limited by its size just as height is.
        QTest::newRow("altitude below what EXIF holds")
            << 48.0 << 2.0 << std::optional(-5e6) << false;
        QTest::newRow("Everest") << 27.988 << 86.925 << std::optional(8848.86) << true;
    }

    void positionOffTheGlobeIsNotWritten()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, altitude);
        QFETCH(bool, written);
        const QByteArray bytes = smallJpeg();
        const QString path = write(QStringLiteral("globe.jpg"), bytes);
        const GpsLocation place(latitude, longitude, altitude);
        // The label must give some text even for positions that cannot be written, such as a
        // latitude of 4.2e38.
        QVERIFY(!place.dmsLabel().isEmpty());
        QCOMPARE(ExifService::writeGpsLocationNow(ownStep, path, place).success(), written);
        // A reported success is not enough: the position read back must equal the one written,
        // altitude included.
        if (written)
            QCOMPARE(ExifService::readGpsLocationNow(path), place);
        else
            QCOMPARE(FixtureFiles::read(path), bytes);
        // Each row uses the same name, so the file is cleared away before the next one.
        QVERIFY(QFile::remove(path));
    }

    // Qt refuses to decode the bomb instead of allocating gigabytes for it.
    void imageDecoderRefusesTheBomb()
    {
        const QString path = write(QStringLiteral("decode.png"), hugePng());
        QImageReader reader(path);
        // The size comes from the header alone, which shows the file is recognised as a PNG before
        // decoding is tried. Its pixels would need 60,000 × 60,000 × 4 bytes, or 14.4 billion.
        QCOMPARE(reader.size(), QSize(60000, 60000));
        QVERIFY(reader.read().isNull());
    }
};

} // namespace tarvik_tests::hostile_files_test

// Stands outside the namespace, hence the full class name. The moc include after it is needed
// because a class with Q_OBJECT is defined in this source file, and it must follow that class.
TARVIK_TEST_MAIN(tarvik_tests::hostile_files_test::HostileFilesTest)
#include "hostile_files_test.moc"
