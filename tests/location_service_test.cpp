/*
 * Checks that a position can be written into JPEG files and nothing else, that file times are kept
 * as the preference says, and that failures come back as errors naming the file. The tests build
 * real files in a temporary folder, run the service's coroutines to their end with QCoro::waitFor,
 * then read tags, bytes and dates back from disk instead of relying on the result alone. A
 * HostFixture is created first in each test, before any file is made or any service call runs. The
 * preference for keeping the modified time is shared by the tests, so it is put back after each
 * one.
 */
#include "services/operations/location_service.h"
#include "services/platform/preferences_service.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::location_service_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

// The longitude is negative, that is west, so a write that loses the sign or the hemisphere shows
// up when the tag is read back.
const LocationBucket tower(QStringLiteral("Tower"), GpsLocation(48.8584, -2.2945, 35));

// Both times carry milliseconds, so restoring them only to the whole second would fail the
// comparison. They also lie years in the past, well apart from the time of the write.
const QDateTime oldCreated(QDate(2015, 6, 1), QTime(8, 0, 0, 123));
const QDateTime oldModified(QDate(2016, 2, 3), QTime(10, 20, 30, 456));

} // namespace

class LocationServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row, even a failed one, so a row that turns the preference off cannot
    // affect the next test.
    void cleanup() { preferencesService().setLocationPreserveModified(true); }

    void writesGpsAndKeepsTimes_data()
    {
        QTest::addColumn<bool>("preserve");
        QTest::newRow("modified kept") << true;
        QTest::newRow("modified is the write's") << false;
    }

    void writesGpsAndKeepsTimes()
    {
        QFETCH(bool, preserve);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PHOTO.JPEG"));
        QVERIFY(writeJpeg(path));
        // The photo already has a position, 10 north and 20 east. The new one must replace it
        // fully: if the old "E" stayed beside the new 2.2945, the longitude would read back as
        // positive.
        QVERIFY(exifWrite({QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N"),
                           QStringLiteral("-GPSLongitude=20"), QStringLiteral("-GPSLongitudeRef=E")},
                          path));
        // Set after the EXIF write, which itself changes the file and would otherwise overwrite
        // the modified time.
        QVERIFY(setHostDates(path, oldCreated, oldModified));
        preferencesService().setLocationPreserveModified(preserve);

        LocationService service;
        const LocationSyncPreview preview = QCoro::waitFor(service.previewSync(FixtureFiles::itemAt(path)));
        QCOMPARE(preview.fileName(), QStringLiteral("PHOTO.JPEG"));
        QVERIFY(preview.hasExistingGps());

        // Two seconds of slack allow for file times that are coarser than the clock. The old
        // modified time is from 2016, so the check still tells a fresh time from a kept one.
        const QDateTime beforeWrite = QDateTime::currentDateTime().addSecs(-2);
        const LocationSyncResult result = QCoro::waitFor(service.applyLocation(ownStep, FixtureFiles::itemAt(path), tower));
        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));

        QCOMPARE(exifTag(path, QStringLiteral("GPSLatitude")).toDouble(), 48.8584);
        QCOMPARE(exifTag(path, QStringLiteral("GPSLongitude")).toDouble(), -2.2945);
        const HostDates dates = hostDates(path);
        // The creation time must survive in both rows; the preference governs only the modified
        // time.
        QCOMPARE(dates.created, std::optional<qint64>(ms(oldCreated)));
        if (preserve) {
            QCOMPARE(dates.modified, std::optional<qint64>(ms(oldModified)));
            QCOMPARE(QFileInfo(path).lastModified(), oldModified);
        } else {
            QVERIFY(QFileInfo(path).lastModified() >= beforeWrite);
        }
    }

    void onlyJpegNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        // The expected error also decides the expected success: an empty text means the write must
        // go through.
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("upper-case JPEG") << "PHOTO.JPEG" << false << "";
        QTest::newRow("jpg") << "a.jpg" << false << "";
        // Only the last suffix counts, so a "jpg" earlier in the name does not help.
        QTest::newRow("jpg.png") << "photo.jpg.png" << false
                                 << "photo.jpg.png: GPS can only be written to JPEG files";
        QTest::newRow("heic") << "photo.heic" << false << "photo.heic: GPS can only be written to JPEG files";
        QTest::newRow("pdf") << "doc.pdf" << false << "doc.pdf: GPS can only be written to JPEG files";
        QTest::newRow("folder") << "Trip" << true << "Trip: GPS can only be written to JPEG files";
        // The name alone would pass here, so being a folder has to be checked as well.
        QTest::newRow("folder named like a photo") << "Trip.jpg" << true
                                                   << "Trip.jpg: GPS can only be written to JPEG files";
    }

    void onlyJpegNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(QString, error);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Real JPEG data is written under each file name, even .png and .pdf, so a refusal can
        // only come from the name and not from the contents.
        QVERIFY(isFolder ? QDir(dir.path()).mkdir(name) : writeJpeg(path));
        const QDateTime before = QFileInfo(path).lastModified();

        LocationService service;
        const LocationSyncResult result = QCoro::waitFor(service.applyLocation(ownStep, FixtureFiles::itemAt(path), tower));
        QCOMPARE(result.success(), error.isEmpty());
        QCOMPARE(result.error().value_or(QString()), error);
        // A refused file must have no position and an unchanged modified time. Folders are left
        // out, as they have no EXIF tags to read.
        if (!error.isEmpty() && !isFolder) {
            QCOMPARE(exifTag(path, QStringLiteral("GPSLatitude")), QString());
            QCOMPARE(QFileInfo(path).lastModified(), before);
        }
    }

    void heicWithPositionIsRefused()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("source.png"));
        const QString heic = dir.filePath(QStringLiteral("photo.heic"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(png));
        // The HEIC file is made by the external heif-enc program, which must be installed:
        // execute() returns a negative code if it cannot be started, and the comparison with 0
        // then fails.
        QCOMPARE(QProcess::execute(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("60"), png,
                                                                QStringLiteral("-o"), heic}),
                 0);
        // With a position already inside, the file can evidently hold GPS tags, yet the service
        // must still refuse to write to it.
        QVERIFY(exifWrite({QStringLiteral("-GPSLatitude=10"), QStringLiteral("-GPSLatitudeRef=N"),
                           QStringLiteral("-GPSLongitude=20"), QStringLiteral("-GPSLongitudeRef=E")},
                          heic));
        QFile before(heic);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The whole file is kept for comparison, which catches any change and not just one to the
        // GPS tags.
        const QByteArray bytes = before.readAll();
        before.close();

        // Whether the preview finds the position depends on the EXIF reader's
        // containers; the write is refused either way.
        LocationService service;
        const LocationSyncResult result = QCoro::waitFor(service.applyLocation(ownStep, FixtureFiles::itemAt(heic), tower));
        QCOMPARE(result.error(), std::optional<QString>(QStringLiteral("photo.heic: GPS can only be written to JPEG files")));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), bytes);
    }

    void batchWritesTheJpegsOnly()
    {
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder")));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("doc.pdf")), "x"));
        QImage(8, 8, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("shot.png")));
        QVERIFY(writeJpeg(dir.filePath(QStringLiteral("a.jpg"))));
        QVERIFY(writeJpeg(dir.filePath(QStringLiteral("b.jpeg"))));
        // Files that can and cannot be written are mixed on purpose: results must come back in the
        // order given, one per file, and a refusal in the middle must not stop the later ones.
        // Here b.jpeg is written after three refusals.
        const QStringList names{"Folder", "a.jpg", "doc.pdf", "shot.png", "b.jpeg"};
        QList<FileItem> files;
        for (const QString &name : names)
            files << FixtureFiles::itemAt(dir.filePath(name));

        LocationService service;
        const QList<LocationSyncPreview> previews = QCoro::waitFor(service.previewBatch(files));
        QCOMPARE(previews.size(), 5);
        // The preview does not fail for the folder or the PDF; it just reports no position for
        // them.
        for (const LocationSyncPreview &preview : previews)
            QVERIFY(!preview.hasExistingGps());

        const QList<LocationSyncResult> results = QCoro::waitFor(service.applyBatch(ownStep, files, tower));
        QCOMPARE(results.size(), 5);
        const QList<bool> expected{false, true, false, false, true};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(results[i].success(), expected[i]);
        QCOMPARE(exifTag(dir.filePath(QStringLiteral("a.jpg")), QStringLiteral("GPSLatitude")).toDouble(), 48.8584);
        QCOMPARE(exifTag(dir.filePath(QStringLiteral("b.jpeg")), QStringLiteral("GPSLongitude")).toDouble(), -2.2945);
    }

    void channelFailureIsReported()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.jpg"));
        // The item describes a JPEG that is no longer on disk, so its name passes the check and
        // the failure comes only when the file is reached.
        const FileItem item = vanishedJpeg(path);

        LocationService service;
        const LocationSyncResult result = QCoro::waitFor(service.applyLocation(ownStep, item, tower));
        // The error code shows that the step that fails is reading the dates, and the last check
        // makes sure the attempt did not create the file.
        QVERIFY(!result.success());
        // Named, so that a batch's report says which photo failed.
        QVERIFY2(result.error()->startsWith(QStringLiteral("gone.jpg: GET_DATES_ERROR")),
                 qPrintable(*result.error()));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The write itself failing is the file's failure too, whether or not the
    // modified time is to be kept; the file and its times stay as they were.
    void failedWriteIsReported_data()
    {
        QTest::addColumn<bool>("preserveModified");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("error");
        QTest::newRow("read-only, keeping the time")
            << true << true << "Locked.jpg: The file is read-only";
        QTest::newRow("read-only, touching the time")
            << false << true << "Locked.jpg: The file is read-only";
        // The name is accepted but the contents are plain text, so this error comes from the write
        // itself and not from the name check.
        QTest::newRow("not a JPEG inside") << true << false << "Locked.jpg: not a JPEG image inside";
    }

    void failedWriteIsReported()
    {
        QFETCH(bool, preserveModified);
        QFETCH(bool, readOnly);
        QFETCH(QString, error);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Locked.jpg"));
        QVERIFY(readOnly ? writeJpeg(path) : FixtureFiles::write(path, "not a picture"));
        // Leaves only read permission, which still lets the test and the service read the file
        // while the write must fail.
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Taken after the file is prepared, so that any change found later comes from the failed
        // write.
        const HostDates datesBefore = hostDates(path);
        preferencesService().setLocationPreserveModified(preserveModified);

        LocationService service;
        const LocationSyncResult result = QCoro::waitFor(service.applyLocation(ownStep, FixtureFiles::itemAt(path), tower));
        QVERIFY(!result.success());
        QCOMPARE(result.error(), std::optional<QString>(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(hostDates(path).modified, datesBefore.modified);
    }
};

} // namespace tarvik_tests::location_service_test

// No widgets are used here, and QImage works without a GUI application, so this lighter main is
// enough.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::location_service_test::LocationServiceTest)
#include "location_service_test.moc"
