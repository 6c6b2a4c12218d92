/*
 * Runs a FileDetailLoader over real files on disk and checks the details it ends up holding. A
 * test calls setFile, which marks the parts still being read as pending, then spins the event loop
 * through settles until nothing is pending, and only then compares values. Signals caught with a
 * spy show the states passed through on the way, such as which parts were pending or whether a
 * late result from an earlier file slipped in. The sample files live in one temporary directory;
 * initTestCase makes the two shared ones before any data row names them.
 */
#include "exif_test_files.h"
#include "image_test_files.h"
#include "services/images/file_detail_loader.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::file_detail_loader_test {

using namespace tarvik;

using namespace ImageTestFiles;

// What the detail panel is handed: real files read by the real EXIF service and
// the real host channel.
class FileDetailLoaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    HostFixture m_host;
    QString m_photo; // EXIF date, GPS with altitude, title and caption
    QString m_pdf;

    // Returns an empty path when exiftool fails, so a caller can tell a tagged file from one left
    // without its tags; initTestCase checks for that.
    QString jpegWith(const QString &name, const QStringList &exiftoolArgs)
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name);
        return FixtureFiles::exiftool(path, exiftoolArgs) ? path : QString();
    }

    // Whether every part has settled in time.
    static bool settles(const FileDetailLoader &loader)
    {
        // Waits by running the event loop, which lets finished reads be delivered to the loader.
        // The test for details() comes first because it is an optional that is empty when no file
        // is set.
        return QTest::qWaitFor(
            [&] { return loader.details() && loader.details()->isComplete(); }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps settings and cache paths in Qt's test locations, apart from the user's own; it has
        // to come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // EXIF keeps coordinates unsigned with a separate hemisphere letter, so 33.856806 with S
        // must come back as -33.856806. Altitude reference 0 means above sea level.
        m_photo = jpegWith("photo.jpg",
                           {"-DateTimeOriginal=2010:05:01 10:00:00", "-GPSLatitude=33.856806",
                            "-GPSLatitudeRef=S", "-GPSLongitude=151.215306",
                            "-GPSLongitudeRef=E", "-GPSAltitude=12.5", "-GPSAltitudeRef=0",
                            "-IPTC:Headline=Harbour", "-IPTC:Caption-Abstract=At dusk"});
        m_pdf = makePdf(m_dir.path(), "paper.pdf");
        QVERIFY(!m_photo.isEmpty() && !m_pdf.isEmpty());
    }

    void photoCarriesEverything()
    {
        FileDetailLoader loader;
        loader.setFile(FixtureFiles::itemAt(m_photo), 0);
        // The picture is decoded off this thread: never there on the spot.
        QVERIFY(loader.details()->isPending(FileDetails::Preview));
        QVERIFY(settles(loader));
        const FileDetails details = *loader.details();
        QCOMPARE(details.item, FixtureFiles::itemAt(m_photo));
        // With value_or a missing date shows up as a failed comparison instead of a read from an
        // empty optional.
        QCOMPARE(details.exifDate.value_or(QDateTime()),
                 QDateTime(QDate(2010, 5, 1), QTime(10, 0)));
        QVERIFY(details.location);
        QCOMPARE(details.location->latitude(), -33.856806);
        QCOMPARE(details.location->longitude(), 151.215306);
        QCOMPARE(details.location->altitude().value_or(0), 12.5);
        QVERIFY(details.metadata);
        QCOMPARE(details.metadata->headline.value_or(QString()), QString("Harbour"));
        QCOMPARE(details.metadata->caption.value_or(QString()), QString("At dusk"));
        // The small picture keeps its own size and is not blown up to fill a preview;
        // staleResultsAreDropped counts on the same long side of 96.
        QCOMPARE(details.preview.size(), QSize(96, 64));
        QVERIFY(details.previewFailure.isEmpty());
    }

    void whatEachKindGets_data()
    {
        QTest::addColumn<QString>("file");
        // A mask of FileDetails part bits; 0 stands for a file with no part to read.
        QTest::addColumn<int>("read"); // the parts that are read at all
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("failure");
        const int exif = FileDetails::ExifDate | FileDetails::Location | FileDetails::Metadata;
        QTest::newRow("pdf: the host's page, no EXIF")
            << m_pdf << int(FileDetails::Preview) << true << false;
        QTest::newRow("corrupt jpeg: no picture, and why")
            << makeCorruptJpeg(m_dir.path(), "broken.jpg") << (exif | FileDetails::Preview)
            << false << true;
        // PNG bytes under a PDF name: the name sends it down the PDF route, where it cannot be
        // opened, so the row expects a failure text and no picture.
        QTest::newRow("corrupt pdf: the host's error")
            << FixtureFiles::makePng(m_dir.path(), "fake.pdf", {4, 4}, Qt::red) << int(FileDetails::Preview)
            << false << true;
        QTest::newRow("heic name, PNG inside: EXIF read, the picture decoded by content")
            << FixtureFiles::makePng(m_dir.path(), "phone.heic", {4, 4}, Qt::red)
            << (exif | FileDetails::Preview) << true << false;
        // The content is a valid PNG, yet nothing is read, because the name decides whether a file
        // is looked into.
        QTest::newRow("text file: nothing to read")
            << FixtureFiles::makePng(m_dir.path(), "notes.txt", {4, 4}, Qt::red) << 0 << false << false;
        QTest::newRow("folder: nothing to read") << m_dir.path() << 0 << false << false;
    }

    void whatEachKindGets()
    {
        QFETCH(QString, file);
        QFETCH(int, read);
        QFETCH(bool, picture);
        QFETCH(bool, failure);
        FileDetailLoader loader;
        // The spy is attached before setFile, as the first signal may be sent during that call and
        // carries the pending parts.
        QSignalSpy changed(&loader, &FileDetailLoader::detailsChanged);
        loader.setFile(FixtureFiles::itemAt(file), 0);
        QVERIFY(settles(loader));
        const FileDetails details = *loader.details();
        QCOMPARE(!details.preview.isNull(), picture);
        QCOMPARE(!details.previewFailure.isEmpty(), failure);
        // None of the files in the rows holds a date or a position, so these stay empty even where
        // the EXIF parts are read.
        QVERIFY(!details.exifDate && !details.location);
        // A part that is read was pending first (a fast read may settle at once).
        int pending = 0;
        // Gathers every part that was pending in any signal. Reading through the optional is fine
        // here, since this test never clears the file.
        for (const QList<QVariant> &signal : changed)
            pending |= signal[0].value<std::optional<FileDetails>>()->pending;
        // Fails if a part outside the expected mask was ever started. For a PDF, read holds just
        // the Preview bit, so a pending ExifDate bit would survive the masking and make the result
        // nonzero.
        QCOMPARE(pending & ~read, 0);
        if (read & FileDetails::Preview)
            QVERIFY(pending & FileDetails::Preview);
    }

    // A phone's photo gets its picture through libheif, off the UI thread, at the
    // preview's size rather than its small embedded thumbnail.
    void heicGetsARealPicture()
    {
        if (!FixtureFiles::haveHeifEnc())
            QSKIP("heif-enc is not installed");
        const QString file = m_dir.filePath(QStringLiteral("real.heic"));
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The option embeds a thumbnail of at most 96 pixels, so a loader that took the thumbnail
        // would fail the 640 by 480 check below.
        QVERIFY(FixtureFiles::writeHeic(file, image, {QStringLiteral("-t"), QStringLiteral("96")}));
        FileDetailLoader loader;
        loader.setFile(FixtureFiles::itemAt(file), 0);
        QVERIFY(loader.details()->pending & FileDetails::Preview);
        QVERIFY(settles(loader));
        const FileDetails details = *loader.details();
        QVERIFY(details.previewFailure.isEmpty());
        QCOMPARE(details.preview.size(), QSize(640, 480));
        const QColor centre = details.preview.pixelColor(320, 240);
        // Lossy encoding shifts colours a little. Dark cyan has green 128, so values from 105 to
        // 151 pass, while a black or blank picture does not.
        QVERIFY2(qAbs(centre.green() - QColor(Qt::darkCyan).green()) < 24, qPrintable(centre.name()));
    }

    // The user moves on before the previous file's reads are back: nothing of the
    // first file may reach the details of the second.
    void staleResultsAreDropped_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QDateTime>("exifDate"); // of the next file; invalid: none
        QTest::addColumn<int>("longSide");       // of the picture shown at the end
        const QDateTime photoDate(QDate(2010, 5, 1), QTime(10, 0));
        QTest::newRow("photo, then a pdf")
            << m_photo << m_pdf << QDateTime() << FileDetailLoader::pdfPreviewDimension;
        // The reverse order: here the late result is the PDF's page, and the photo's own date and
        // long side of 96 must win.
        QTest::newRow("pdf, then a photo") << m_pdf << m_photo << photoDate << 96;
        QTest::newRow("photo, then a picture without EXIF")
            << m_photo << FixtureFiles::makePng(m_dir.path(), "plain.png", {50, 40}, Qt::gray) << QDateTime()
            << 50;
        QTest::newRow("photo, then another photo")
            << m_photo << jpegWith("other.jpg", {"-DateTimeOriginal=2001:02:03 04:05:06"})
            << QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)) << 96;
    }

    void staleResultsAreDropped()
    {
        QFETCH(QString, first);
        QFETCH(QString, next);
        QFETCH(QDateTime, exifDate);
        QFETCH(int, longSide);
        FileDetailLoader loader;
        QSignalSpy changed(&loader, &FileDetailLoader::detailsChanged);
        loader.setFile(FixtureFiles::itemAt(first), 0);
        loader.setFile(FixtureFiles::itemAt(next), 0);
        // Signals up to here may rightly describe the first file. Those sent after the second
        // setFile has returned must describe the second one.
        const int start = int(changed.size());
        QVERIFY(settles(loader));
        const FileDetails details = *loader.details();
        // Let the first file's reads finish too; they must change nothing.
        QTest::qWait(300);
        for (int i = start; i < changed.size(); ++i) {
            const auto shown = changed[i][0].value<std::optional<FileDetails>>();
            QVERIFY(shown);
            QCOMPARE(shown->item.path(), next);
            // A date not read yet falls back to the expected one and passes, but a wrong one
            // fails. In the PDF row the expected date is invalid, so the first photo's 2010 date
            // would be caught.
            QCOMPARE(shown->exifDate.value_or(exifDate), exifDate);
            // The headline is set on the shared photo alone, so it is looked for only where the
            // next file has no EXIF date; in the row ending on that photo it belongs there.
            if (!exifDate.isValid())
                QVERIFY(!shown->metadata || !shown->metadata->headline);
        }
        QCOMPARE(loader.details()->exifDate.value_or(QDateTime()), exifDate);
        QCOMPARE(loader.details()->item.path(), next);
        QVERIFY(loader.details()->isComplete());
        const QSize size = loader.details()->preview.size();
        QCOMPARE(std::max(size.width(), size.height()), longSide);
    }

    // A re-listing hands the same file with new facts; a raised revision reads it again.
    void sameFileRereadOnlyOnNewRevision()
    {
        const QString file = jpegWith("moved.jpg", {"-GPSLatitude=10", "-GPSLatitudeRef=N",
                                                    "-GPSLongitude=20", "-GPSLongitudeRef=E"});
        FileDetailLoader loader;
        loader.setFile(FixtureFiles::itemAt(file), 3);
        QVERIFY(settles(loader));
        QCOMPARE(loader.details()->location.value_or(GpsLocation(0, 0)), GpsLocation(10, 20));
        // Changes the file behind the loader's back, so a second read would show latitude 45 and a
        // skipped one still shows 10.
        QVERIFY(FixtureFiles::exiftool(file, {"-GPSLatitude=45"}));

        // Same path and same revision: the details are complete at once, without waiting, which
        // shows that no read was started. The item itself is still replaced by the fresh one.
        loader.setFile(FixtureFiles::itemAt(file), 3);
        QCOMPARE(loader.details()->item, FixtureFiles::itemAt(file));
        QVERIFY(loader.details()->isComplete());
        QCOMPARE(loader.details()->location.value_or(GpsLocation(0, 0)), GpsLocation(10, 20));

        // Revision 4 differs from 3, so the file is read again. Only the latitude was rewritten,
        // hence 45 with the old longitude 20.
        loader.setFile(FixtureFiles::itemAt(file), 4);
        QVERIFY(settles(loader));
        QCOMPARE(loader.details()->location.value_or(GpsLocation(0, 0)), GpsLocation(45, 20));

        // Attached after everything has settled, so it counts just the clearing: one signal, and
        // no details left.
        QSignalSpy changed(&loader, &FileDetailLoader::detailsChanged);
        loader.setFile(std::nullopt, 4);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!loader.details());
    }
};

} // namespace tarvik_tests::file_detail_loader_test

// The test class is declared in a .cpp file, so the moc output included below must stay, or its
// Q_OBJECT parts are left undefined.
TARVIK_TEST_MAIN(tarvik_tests::file_detail_loader_test::FileDetailLoaderTest)
#include "file_detail_loader_test.moc"
