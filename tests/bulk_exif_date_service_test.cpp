/*
 * Applies capture dates to mixed selections of real files through BulkExifDateService and checks
 * both the summary it returns and the files on disk. Each test fills a temporary folder, turns the
 * paths into file items, runs apply() to its end and then compares counts or message text with
 * names and dates. The items are taken before the run, so they carry the old names, while the
 * checks afterwards look for the new ones. The last test feeds plain counts to the summary and
 * needs no files.
 */
#include "services/operations/bulk_exif_date_service.h"
#include "services/platform/preferences_service.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::bulk_exif_date_service_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

// An empty date leaves the picture without the tag, which is how the tests get an image to be
// skipped. The picture has to exist before the tag can be written, so the order of the two calls
// matters; false means that either step failed.
bool datedJpeg(const QString &path, const QString &exifDate)
{
    return writeJpeg(path)
        && (exifDate.isEmpty() || exifWrite({QStringLiteral("-DateTimeOriginal=") + exifDate}, path));
}

} // namespace

class BulkExifDateServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three pictures, one of them undated, lie among a document and a folder. Each dated picture
    // must get its own date, not that of a neighbour.
    void appliesEachImagesOwnDate()
    {
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(datedJpeg(dir.filePath(QStringLiteral("IMG_1.jpg")), QStringLiteral("2021:08:15 09:30:05")));
        QVERIFY(datedJpeg(dir.filePath(QStringLiteral("IMG_2.jpg")), QString()));
        QVERIFY(datedJpeg(dir.filePath(QStringLiteral("IMG_3.jpg")), QStringLiteral("2019:01:02 03:04:05")));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("doc.pdf")), "x"));
        // A folder with a picture's extension: judging by the name alone would count it as a
        // fourth image.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Album.jpg")));
        const QStringList names{"Album.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "doc.pdf"};
        QList<FileItem> files;
        for (const QString &name : names)
            files << FixtureFiles::itemAt(dir.filePath(name));

        BulkExifDateService service;
        const BulkExifDateSummary summary = QCoro::waitFor(service.apply(ownStep, files));
        // The counts add up: 2 applied, 1 skipped and 0 errors make 3 images. The document and the
        // folder appear in none of them.
        QCOMPARE(summary.images(), 3);
        QCOMPARE(summary.applied(), 2);
        QCOMPARE(summary.skipped(), 1);
        QCOMPARE(summary.errors(), 0);
        QCOMPARE(summary.message(), QStringLiteral("Applied EXIF dates to 2 files, 1 skipped (no EXIF date)"));

        const QString renamed = dir.filePath(QStringLiteral("2021-08-15 - IMG_1.jpg"));
        QVERIFY(QFileInfo::exists(renamed));
        // EXIF stores no time zone here, so the expected moment is 09:30:05 in local time, which
        // is what this QDateTime constructor assumes.
        const qint64 taken = ms(QDateTime(QDate(2021, 8, 15), QTime(9, 30, 5)));
        const HostDates dates = hostDates(renamed);
        QCOMPARE(dates.created, std::optional<qint64>(taken));
        QCOMPARE(dates.modified, std::optional<qint64>(taken));
        // The tag that the date came from must still read the same after the run.
        QCOMPARE(exifTag(renamed, QStringLiteral("DateTimeOriginal")), QStringLiteral("2021:08:15 09:30:05"));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("IMG_2.jpg"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("2019-01-02 - IMG_3.jpg"))));
    }

    void takenNameCountsAsError()
    {
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(datedJpeg(dir.filePath(QStringLiteral("A.jpg")), QStringLiteral("2020:05:06 07:08:09")));
        QVERIFY(datedJpeg(dir.filePath(QStringLiteral("B.jpg")), QStringLiteral("2020:05:06 07:08:09")));
        // This is the name that B.jpg would receive from its date, so its renaming has to fail.
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("2020-05-06 - B.jpg")), "x"));

        BulkExifDateService service;
        const BulkExifDateSummary summary = QCoro::waitFor(service.apply(ownStep, 
            {FixtureFiles::itemAt(dir.filePath(QStringLiteral("A.jpg"))), FixtureFiles::itemAt(dir.filePath(QStringLiteral("B.jpg")))}));
        // A.jpg is counted as applied, so one failure doesn't spoil the rest of the selection. The
        // skipped part is left out of the text because that count is zero.
        QCOMPARE(summary.message(), QStringLiteral("Applied EXIF dates to 1 file, 1 error"));
        // The file that couldn't be renamed keeps its old name and isn't lost.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("B.jpg"))));
    }

    void readOnlyPhotoCountsAsError()
    {
        HostFixture host;
        QTemporaryDir dir;
        // The name already starts with the picture's date, so the error can be expected from
        // writing the dates and not from a renaming.
        const QString path = dir.filePath(QStringLiteral("2020-05-06 - A.jpg"));
        QVERIFY(datedJpeg(path, QStringLiteral("2020:05:06 07:08:09")));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

        BulkExifDateService service;
        const BulkExifDateSummary summary = QCoro::waitFor(service.apply(ownStep, {FixtureFiles::itemAt(path)}));
        QCOMPARE(summary.message(), QStringLiteral("Applied EXIF dates to 0 files, 1 error"));
        // The message only counts, so the reason has to come from firstError(), which puts the
        // file's name before it.
        QCOMPARE(summary.firstError(),
                 QStringLiteral("2020-05-06 - A.jpg: EXIF dates not written: The file is read-only"));
    }

    void nothingButDocumentsAndFolders()
    {
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("a.pdf")), "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Folder")));
        BulkExifDateService service;
        const BulkExifDateSummary summary = QCoro::waitFor(service.apply(ownStep, 
            {FixtureFiles::itemAt(dir.filePath(QStringLiteral("a.pdf"))), FixtureFiles::itemAt(dir.filePath(QStringLiteral("Folder")))}));
        // With no image in the selection the run comes to nothing, and the document keeps its
        // name.
        QCOMPARE(summary.images(), 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("a.pdf"))));
    }

    void messages_data()
    {
        QTest::addColumn<int>("applied");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("text");
        // The rows settle the wording: "1 file" but "0 files" and "3 files", and a part whose
        // count is zero is dropped, while the applied count is named even at zero.
        QTest::newRow("one") << 1 << 0 << 0 << "Applied EXIF dates to 1 file";
        QTest::newRow("none applied") << 0 << 2 << 0 << "Applied EXIF dates to 0 files, 2 skipped (no EXIF date)";
        QTest::newRow("all three") << 3 << 1 << 2 << "Applied EXIF dates to 3 files, 1 skipped (no EXIF date), 2 errors";
    }

    void messages()
    {
        QFETCH(int, applied);
        QFETCH(int, skipped);
        QFETCH(int, errors);
        QFETCH(QString, text);
        // The first argument is the number of images, which must cover all outcomes. For the last
        // row that is 3 + 1 + 2 = 6.
        QCOMPARE(BulkExifDateSummary(applied + skipped + errors, applied, skipped, errors).message(), text);
    }
};

} // namespace tarvik_tests::bulk_exif_date_service_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::bulk_exif_date_service_test::BulkExifDateServiceTest)
#include "bulk_exif_date_service_test.moc"
