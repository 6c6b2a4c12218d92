/*
 * Dates real files in temporary folders and checks what is on disk afterwards: the name, the file
 * times and, for a JPEG, the EXIF date. A bucket (a day, a month or a year) goes into the date
 * service with a file item; the result gives success, the path the file now has and an error text.
 * The tests that change files make a host fixture before the service, while the preview test does
 * without one. Where a date is refused, the result must still name the old path.
 */
#include "services/operations/date_service.h"
#include "services/platform/preferences_service.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace tarvik_tests::date_service_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

// The text must be a valid bucket such as "2019" or "2019-07-04": the parse result is dereferenced
// unchecked.
DateBucket bucket(const char *text)
{
    return *DateBucket::tryParse(QString::fromLatin1(text));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row, and cleanup is called after each run.
class DateServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The preference is shared by the whole process and some applyDate rows turn it off; the other
    // tests expect a prefixed name, so it goes back on after each run.
    void cleanup() { preferencesService().setPrependDate(true); }

    void applyDate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QDateTime>("timestamp"); // invalid: the bucket's default
        QTest::addColumn<bool>("prependDate");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QDateTime>("written");

        // A day bucket without a time means 14:00 on that day.
        QTest::newRow("full date on a JPEG")
            << "IMG_1234.jpg" << "2019-07-04" << QDateTime() << true << "2019-07-04 - IMG_1234.jpg"
            << QDateTime(QDate(2019, 7, 4), QTime(14, 0));
        // The old "2018 - " is replaced, not kept behind the new prefix. A month stands for its
        // 15th at 14:00.
        QTest::newRow("month replaces a year prefix")
            << "2018 - Holiday.jpg" << "2019-07" << QDateTime() << true << "2019-07 - Holiday.jpg"
            << QDateTime(QDate(2019, 7, 15), QTime(14, 0));
        // A year stands for 1 July at 12:00, a different hour from the day and month buckets.
        QTest::newRow("year on a PDF")
            << "Scan.pdf" << "2019" << QDateTime() << true << "2019 - Scan.pdf"
            << QDateTime(QDate(2019, 7, 1), QTime(12, 0));
        // Old and new path are the same here, so the file must not count as a conflict with
        // itself.
        QTest::newRow("same prefix keeps the name")
            << "2019-07-04 - Beach.jpg" << "2019-07-04" << QDateTime() << true
            << "2019-07-04 - Beach.jpg" << QDateTime(QDate(2019, 7, 4), QTime(14, 0));
        // A given time wins over the bucket's 14:00, down to the seconds; the prefix still comes
        // from the bucket.
        QTest::newRow("explicit time")
            << "Beach.jpeg" << "2019-07-04" << QDateTime(QDate(2019, 7, 4), QTime(9, 15, 30)) << true
            << "2019-07-04 - Beach.jpeg" << QDateTime(QDate(2019, 7, 4), QTime(9, 15, 30));
        // With the preference off an existing prefix is removed even though its date differs from
        // the bucket, and the times still follow the bucket.
        QTest::newRow("prepend off strips a prefix")
            << "2019-07-04 - Beach.jpg" << "2001" << QDateTime() << false << "Beach.jpg"
            << QDateTime(QDate(2001, 7, 1), QTime(12, 0));
        QTest::newRow("prepend off keeps a bare name")
            << "Beach.jpg" << "2019-07-04" << QDateTime() << false << "Beach.jpg"
            << QDateTime(QDate(2019, 7, 4), QTime(14, 0));
        QTest::newRow("no extension")
            << "notes" << "2019-07-04" << QDateTime() << true << "2019-07-04 - notes"
            << QDateTime(QDate(2019, 7, 4), QTime(14, 0));
    }

    void applyDate()
    {
        QFETCH(QString, name);
        QFETCH(QString, bucket);
        QFETCH(QDateTime, timestamp);
        QFETCH(bool, prependDate);
        QFETCH(QString, newName);
        QFETCH(QDateTime, written);

        HostFixture host;
        QTemporaryDir dir;
        const QString oldPath = dir.filePath(name);
        // The name decides the content: JPEG names get a real picture that can hold EXIF, the
        // others ("Scan.pdf", "notes") a few plain bytes.
        const bool jpeg = name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"));
        QVERIFY(jpeg ? writeJpeg(oldPath) : FixtureFiles::write(oldPath, "%PDF-1.4 not really"));
        const QByteArray before = FixtureFiles::read(oldPath);
        preferencesService().setPrependDate(prependDate);

        DateService service;
        // The table has no empty optional, so an invalid QDateTime stands for "no time given" and
        // becomes nullopt here.
        const std::optional<QDateTime> explicitTime =
            timestamp.isValid() ? std::optional<QDateTime>(timestamp) : std::nullopt;
        const DateSyncResult result = QCoro::waitFor(
            service.applyDate(ownStep, FixtureFiles::itemAt(oldPath), *DateBucket::tryParse(bucket), explicitTime));

        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));
        QVERIFY(!result.error());
        const QString newPath = dir.filePath(newName);
        QCOMPARE(result.path(), newPath);
        QVERIFY(QFileInfo::exists(newPath));
        // One file left means that the rename moved it and that no copy or working file stays
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

        // The dates are read at the new path, after the rename, so they show that the times
        // survive the whole sequence.
        const HostDates dates = hostDates(newPath);
        QCOMPARE(dates.created, std::optional<qint64>(ms(written)));
        QCOMPARE(dates.modified, std::optional<qint64>(ms(written)));
        // Reads the modified time once more through Qt, independently of the host's answer.
        QCOMPARE(QFileInfo(newPath).lastModified(), written);
        // Writing EXIF changes a JPEG's bytes, so only the tag can be compared; a file of another
        // kind must keep its content byte for byte.
        if (jpeg)
            QCOMPARE(exifTag(newPath, QStringLiteral("DateTimeOriginal")),
                     written.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        else
            QCOMPARE(FixtureFiles::read(newPath), before);
    }

    // Preview and apply have to agree on a taken name, and apply must refuse before it touches the
    // EXIF or the times.
    void conflictChangesNothing()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("2019 - A.jpg"));
        const QString path = dir.filePath(QStringLiteral("A.jpg"));
        QVERIFY(writeJpeg(taken));
        QVERIFY(writeJpeg(path));
        const HostDates before = hostDates(path);

        DateService service;
        const DateSyncPreview preview = service.previewSync(FixtureFiles::itemAt(path), bucket("2019"));
        QVERIFY(preview.hasConflict());
        QCOMPARE(preview.newName(), QStringLiteral("2019 - A.jpg"));
        QCOMPARE(preview.newPath(), taken);

        const DateSyncResult result = QCoro::waitFor(service.applyDate(ownStep, FixtureFiles::itemAt(path), bucket("2019")));
        QVERIFY(!result.success());
        QCOMPARE(result.error(), std::optional<QString>(QStringLiteral("File already exists: 2019 - A.jpg")));
        QCOMPARE(result.path(), path);
        QCOMPARE(hostDates(path).modified, before.modified);
        // An empty tag shows that no EXIF date was written ahead of the refusal.
        QCOMPARE(exifTag(path, QStringLiteral("DateTimeOriginal")), QString());
    }

    void previewConflictRules()
    {
        QTemporaryDir dir;
        const QString same = dir.filePath(QStringLiteral("2019 - Same.jpg"));
        QVERIFY(FixtureFiles::write(same, "x"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2019 - Folder.jpg")));
        const QString beside = dir.filePath(QStringLiteral("Folder.jpg"));
        QVERIFY(FixtureFiles::write(beside, "x"));

        DateService service;
        // Previews come back in the order of the items, which the indexes below rely on.
        const QList<DateSyncPreview> previews =
            service.previewBatch({FixtureFiles::itemAt(same), FixtureFiles::itemAt(beside)}, bucket("2019"));
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previews[0].newPath(), same);
        QVERIFY(!previews[0].hasConflict()); // its own name
        QVERIFY(!previews[1].hasConflict()); // a folder does not count
    }

    void hostRefusalIsReported()
    {
        // The preview lets a folder of the new name pass; the host's rename must
        // still refuse to replace it, and the file stays as it was.
        HostFixture host;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("2019 - Folder.jpg")));
        const QString path = dir.filePath(QStringLiteral("Folder.jpg"));
        QVERIFY(writeJpeg(path));

        DateService service;
        const DateSyncResult result = QCoro::waitFor(service.applyDate(ownStep, FixtureFiles::itemAt(path), bucket("2019")));
        QVERIFY(!result.success());
        // The host's own error code leads the text, which tells this refusal from the "File
        // already exists" of the service's check.
        QVERIFY2(result.error()->startsWith(QStringLiteral("RENAME_ERROR")), qPrintable(*result.error()));
        QCOMPARE(result.path(), path);
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("2019 - Folder.jpg"))).isDir());
    }

    // The item describes a file that is no longer on disk when the service gets it.
    void vanishedFileIsReported()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gone.jpg"));
        const FileItem item = vanishedJpeg(path);

        DateService service;
        const DateSyncResult result = QCoro::waitFor(service.applyDate(ownStep, item, bucket("2019")));
        QVERIFY(!result.success());
        // Only the presence of a reason is required; its wording is left open.
        QVERIFY(result.error().has_value() && !result.error()->isEmpty());
        QCOMPARE(result.path(), path);
        // Neither the old nor the new name may be created by the attempt.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // An EXIF write that fails is the file's failure, with the reason; its
    // content and times stay as they were.
    void failedExifWriteIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("realJpeg");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        // Both names already carry "2019 - ", so the bucket 2019 asks for no rename and the EXIF
        // write is the step that fails.
        QTest::newRow("read-only JPEG") << "2019 - Locked.jpg" << true << 0444
                                        << "EXIF dates not written: The file is read-only";
        QTest::newRow("text named .jpg") << "2019 - Fake.jpg" << false << 0644
                                         << "EXIF dates not written: not a JPEG image inside";
    }

    void failedExifWriteIsReported()
    {
        QFETCH(QString, name);
        QFETCH(bool, realJpeg);
        QFETCH(int, mode);
        QFETCH(QString, error);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(realJpeg ? writeJpeg(path) : FixtureFiles::write(path, "not a picture"));
        // The mode is set after the content is written, since 0444 would block the writing itself.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        const QByteArray before = FixtureFiles::read(path);
        const HostDates datesBefore = hostDates(path);

        DateService service;
        const DateSyncResult result = QCoro::waitFor(service.applyDate(ownStep, FixtureFiles::itemAt(path), bucket("2019")));
        QVERIFY(!result.success());
        QCOMPARE(result.error(), std::optional<QString>(error));
        QCOMPARE(result.path(), path);
        QCOMPARE(FixtureFiles::read(path), before);
        QCOMPARE(hostDates(path).modified, datesBefore.modified);
        // The list must hold just this name: a working file left by the failed write would show up
        // here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void batchGoesOnPastAConflict()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QStringList names{"One.jpg", "Two.jpg", "Three.pdf"};
        QVERIFY(writeJpeg(dir.filePath(names[0])));
        QVERIFY(writeJpeg(dir.filePath(names[1])));
        QVERIFY(FixtureFiles::write(dir.filePath(names[2]), "x"));
        // Takes the name that "Two.jpg" would get, so the middle file of the three fails and the
        // one after it proves that the batch went on.
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("2019-07-04 - Two.jpg")), "x"));

        DateService service;
        QList<FileItem> files;
        for (const QString &name : names)
            files << FixtureFiles::itemAt(dir.filePath(name));
        // One result per file, in the order given, failures included.
        const QList<DateSyncResult> results =
            QCoro::waitFor(service.applyBatch(ownStep, files, bucket("2019-07-04")));

        QCOMPARE(results.size(), 3);
        QVERIFY(results[0].success());
        QCOMPARE(results[0].path(), dir.filePath(QStringLiteral("2019-07-04 - One.jpg")));
        QVERIFY(!results[1].success());
        QCOMPARE(*results[1].error(), QStringLiteral("File already exists: 2019-07-04 - Two.jpg"));
        QCOMPARE(results[1].path(), dir.filePath(QStringLiteral("Two.jpg")));
        QVERIFY(results[2].success());
        QCOMPARE(results[2].path(), dir.filePath(QStringLiteral("2019-07-04 - Three.pdf")));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Two.jpg"))));
        // The file after the conflict is fully dated, not just renamed: 14:00 is the default time
        // of a day bucket.
        QCOMPARE(hostDates(results[2].path()).created,
                 std::optional<qint64>(ms(QDateTime(QDate(2019, 7, 4), QTime(14, 0)))));
    }
};

} // namespace tarvik_tests::date_service_test

// Nothing here makes a widget, so the variant without a GUI is enough.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::date_service_test::DateServiceTest)
#include "date_service_test.moc"
