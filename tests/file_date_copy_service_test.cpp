/*
 * Checks the date copy at the level of its service, without a flow or a window: the text of an
 * offset, the planning and the applying of a plan. A plan comes either from a list of items and
 * two paths, with the offset taken from the preferences, or from two items and an explicit offset.
 * apply() then changes the target on disk and returns a result with the path the file ends up at,
 * which the tests compare with the dates, tags and names they find there. The preferences are
 * shared between the tests, so whatever a test changes has to be put back.
 */
#include "services/operations/file_date_copy_service.h"
#include "services/platform/preferences_service.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::file_date_copy_service_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

const QDateTime sourceCreated(QDate(2019, 7, 4), QTime(9, 15, 30));
const QDateTime sourceModified(QDate(2019, 7, 5), QTime(10, 0, 0));

// No Source.jpg is ever written to disk: the copy takes the dates from this item, so the tests
// need only the target as a real file.
FileItem source(const QString &folder)
{
    return FileItem(folder + QStringLiteral("/Source.jpg"), QStringLiteral("Source.jpg"), 10,
                    sourceCreated, sourceModified, false);
}

} // namespace

class FileDateCopyServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after failed tests too, so a test that turns the prefix off does not affect the next
    // one.
    void cleanup() { preferencesService().setPrependDate(true); }

    // The text uses the largest unit that fits at least once and drops the rest. The unit stays
    // singular, and zero gets a plus sign.
    void formatOffset_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1 day") << qint64(-86400) << "-1 day";
        QTest::newRow("-1 hour") << qint64(-3600) << "-1 hour";
        QTest::newRow("-1 minute") << qint64(-60) << "-1 minute";
        QTest::newRow("-1 second") << qint64(-1) << "-1 second";
        QTest::newRow("zero") << qint64(0) << "+0 second";
        QTest::newRow("+1 hour") << qint64(3600) << "+1 hour";
        QTest::newRow("+1 day") << qint64(86400) << "+1 day";
        QTest::newRow("two hours stay singular") << qint64(7200) << "+2 hour";
        // 90061 seconds are one day, one hour, one minute and one second; only the day is kept.
        QTest::newRow("truncated") << qint64(-90061) << "-1 day";
        QTest::newRow("59 seconds") << qint64(59) << "+59 second";
        // This value has no positive counterpart in qint64, so negating it before the division
        // would overflow. Divided by 86400 it gives about -106751991167300.6, which is cut towards
        // zero.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << "-106751991167300 day";
    }

    void formatOffset()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(FileDateCopyService::formatOffset(seconds), text);
    }

    void planFindsBothAndShifts()
    {
        const FileItem from = source(QStringLiteral("/p"));
        const FileItem to(QStringLiteral("/p/Beach.jpg"), QStringLiteral("Beach.jpg"), 1,
                          QDateTime::currentDateTime(), QDateTime::currentDateTime(), false);
        preferencesService().setFileDateDragOffsetSeconds(-86400);
        // The target stands before the source in the list, which shows that the items are found by
        // path and not by position.
        const auto plan = FileDateCopyService::plan({to, from}, from.path(), to.path());
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // the offset would stay set for later tests.
        preferencesService().setFileDateDragOffsetSeconds(0);
        QVERIFY(plan);
        QCOMPARE(plan->newCreated(), sourceCreated.addDays(-1));
        QCOMPARE(plan->newModified(), sourceModified.addDays(-1));
        QCOMPARE(plan->offsetSeconds(), -86400);
        // If either path is not in the list, there is no plan at all.
        QVERIFY(!FileDateCopyService::plan({to}, from.path(), to.path()));
        QVERIFY(!FileDateCopyService::plan({from}, from.path(), to.path()));
    }

    void apply_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("prependDate");
        QTest::addColumn<QString>("occupied"); // a name already in the folder, or empty
        QTest::addColumn<QString>("finalName");

        QTest::newRow("renamed and dated") << "Beach.jpg" << qint64(0) << true << "" << "2019-07-04 - Beach.jpg";
        QTest::newRow("old prefix replaced") << "2001 - Old.jpg" << qint64(0) << true << ""
                                             << "2019-07-04 - Old.jpg";
        // The prefix follows the shifted date: 4 July plus 86400 seconds gives 2019-07-05.
        QTest::newRow("offset moves the day") << "Beach.jpg" << qint64(86400) << true << ""
                                              << "2019-07-05 - Beach.jpg";
        QTest::newRow("prepend off keeps a prefix") << "2001 - Old.jpg" << qint64(0) << false << ""
                                                    << "2001 - Old.jpg";
        // A taken name is not a failure: the target gets its dates under the name it already has.
        QTest::newRow("taken name: dated in place") << "Beach.jpg" << qint64(0) << true
                                                    << "2019-07-04 - Beach.jpg" << "Beach.jpg";
        QTest::newRow("a document") << "Notes.txt" << qint64(3600) << true << "" << "2019-07-04 - Notes.txt";
    }

    void apply()
    {
        QFETCH(QString, target);
        QFETCH(qint64, offset);
        QFETCH(bool, prependDate);
        QFETCH(QString, occupied);
        QFETCH(QString, finalName);

        HostFixture host;
        QTemporaryDir dir;
        const QString targetPath = dir.filePath(target);
        const bool jpeg = target.endsWith(QLatin1String(".jpg"));
        // A JPEG target has to be a real image so that its EXIF tag can be written and read back;
        // for the document one byte will do.
        QVERIFY(jpeg ? writeJpeg(targetPath) : FixtureFiles::write(targetPath, "x"));
        if (!occupied.isEmpty())
            QVERIFY(FixtureFiles::write(dir.filePath(occupied), "other"));
        preferencesService().setPrependDate(prependDate);

        FileDateCopyService service;
        const FileDateCopyPlan plan = FileDateCopyService::plan(source(dir.path()), FixtureFiles::itemAt(targetPath), offset);
        const FileDateCopyResult result = QCoro::waitFor(service.apply(ownStep, plan));
        QVERIFY2(result.success(), qPrintable(result.error().value_or(QString())));

        const QString finalPath = dir.filePath(finalName);
        QCOMPARE(result.targetPath(), finalPath);
        const HostDates dates = hostDates(finalPath);
        // The offset is in seconds and the host dates are in milliseconds, so 3600 becomes
        // 3600000. Comparing optionals makes a date that could not be read fail as well.
        QCOMPARE(dates.created, std::optional<qint64>(ms(sourceCreated) + offset * 1000));
        QCOMPARE(dates.modified, std::optional<qint64>(ms(sourceModified) + offset * 1000));
        if (jpeg)
            QCOMPARE(exifTag(finalPath, QStringLiteral("DateTimeOriginal")),
                     sourceCreated.addSecs(offset).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        // The file that held the wanted name must keep its content, which proves that the rename
        // did not overwrite it.
        if (!occupied.isEmpty()) {
            QFile other(dir.filePath(occupied));
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("other"));
        }
    }

    void failureKeepsTheOldPath()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString targetPath = dir.filePath(QStringLiteral("gone.txt"));
        QVERIFY(FixtureFiles::write(targetPath, "x"));
        // Taken while the file still exists, so the plan is complete and the failure comes from
        // apply().
        const FileItem target = FixtureFiles::itemAt(targetPath);
        QVERIFY(QFile::remove(targetPath));
        // With the prefix off no rename is wanted, so the test is about the dates alone.
        preferencesService().setPrependDate(false);

        FileDateCopyService service;
        const FileDateCopyResult result =
            QCoro::waitFor(service.apply(ownStep, FileDateCopyService::plan(source(dir.path()), target, 0)));
        QVERIFY(!result.success());
        QVERIFY(!result.error()->isEmpty());
        QCOMPARE(result.targetPath(), targetPath);
    }

    void readOnlyJpegIsAFailure()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString targetPath = dir.filePath(QStringLiteral("Locked.jpg"));
        QVERIFY(writeJpeg(targetPath));
        // Takes away the write permission only; the file can still be read for the checks below.
        QVERIFY(QFile::setPermissions(targetPath, QFile::ReadOwner | QFile::ReadGroup));
        const HostDates before = hostDates(targetPath);
        preferencesService().setPrependDate(false);

        FileDateCopyService service;
        const FileDateCopyResult result = QCoro::waitFor(
            service.apply(ownStep, FileDateCopyService::plan(source(dir.path()), FixtureFiles::itemAt(targetPath), 0)));
        QVERIFY(!result.success());
        QCOMPARE(result.error(),
                 std::optional<QString>("EXIF dates not written: The file is read-only"));
        QCOMPARE(result.targetPath(), targetPath);
        // The refused EXIF write also leaves the modified date as it was, so this failure does not
        // end in a half-dated file.
        QCOMPARE(hostDates(targetPath).modified, before.modified);
        QCOMPARE(exifTag(targetPath, QStringLiteral("DateTimeOriginal")), QString());
    }
};

} // namespace tarvik_tests::file_date_copy_service_test

// These tests need an event loop for the coroutines but no widgets, so an application without a
// GUI is enough.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::file_date_copy_service_test::FileDateCopyServiceTest)
#include "file_date_copy_service_test.moc"
