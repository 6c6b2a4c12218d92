// tarvik-cli shift and --zone, end to end: the built program moves a batch's
// dates, undoes the move, and puts a slow camera's photos and a phone's into
// one true order. Runs in Australia/Sydney (+10:00 in July).
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace tarvik_tests::cli_shift_test {

using namespace tarvik;

namespace {

// What cli() hands back, with the output already decoded to text. The exit code is -1 until a run
// fills it in.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Asks exiftool for the bare value of one tag, without its name. A tag the file lacks gives an
// empty string.
QString tag(const QString &path, const char *name)
{
    return QString::fromUtf8(FixtureFiles::exiftoolOutput(
                                 {QStringLiteral("-s3"), QLatin1Char('-') + QLatin1String(name), path}))
        .trimmed();
}

} // namespace

// Every test, and every row of badInput(), starts with an empty photo folder from init(). The data
// and configuration folders stay the same throughout, so `undo` in one process can follow a
// `shift` in another.
class CliShiftTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    // Held by pointer so that init() can replace it; the old folder is deleted from disk at that
    // moment.
    std::unique_ptr<QTemporaryDir> m_dir;

    Run cli(const QStringList &arguments)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_data.path());
        // Fixing the zone makes the results independent of the machine, and Sydney differs from
        // every zone the tests name, so a date read in the local zone by mistake shows up.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Australia/Sydney"));
        const CliRun run = CliRun::start(QStringLiteral(TARVIK_CLI), m_dir->path(),
                                         m_config.path(), arguments, environment);
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

    // Makes a JPEG in the current folder. With no assignments exiftool is not run, which gives the
    // tests a photo with no date added.
    QString photo(const QString &name, const QStringList &assignments)
    {
        const QString file = FixtureFiles::makeJpeg(m_dir->path(), name);
        if (!assignments.isEmpty())
            FixtureFiles::exiftool(file, assignments);
        return file;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // A camera an hour and two minutes slow, set to the trip's zone without
    // saying so, and a phone with correct zoned times: after one shift and the
    // phone's own dates, the file times put every photo in the order taken.
    void slowCameraAndPhoneSortIntoOneOrder()
    {
        // Taken at 10:30, 11:00, 12:00, 13:00 and 13:30 in Tokyo.
        photo(QStringLiteral("CAM_0001.jpg"), {QStringLiteral("-DateTimeOriginal=2019:07:04 09:58:00")});
        // With the shift of 1:02:00, 09:58 becomes 11:00 and 11:58 becomes 13:00, which puts each
        // camera photo between two of the phone's.
        photo(QStringLiteral("CAM_0002.jpg"), {QStringLiteral("-DateTimeOriginal=2019:07:04 11:58:00")});
        for (const auto &[name, time] : {std::pair{"PXL_1.jpg", "10:30:00"},
                                         std::pair{"PXL_2.jpg", "12:00:00"},
                                         std::pair{"PXL_3.jpg", "13:30:00"}})
            photo(QString::fromLatin1(name),
                  {QStringLiteral("-DateTimeOriginal=2019:07:04 ") + QLatin1String(time),
                   QStringLiteral("-OffsetTimeOriginal=+09:00")});

        // --zone matters for the order: 11:00 read as Sydney time would be 10:00 in Tokyo, and
        // CAM_0001 would come before PXL_1 from 10:30.
        Run run = cli({QStringLiteral("shift"), QStringLiteral("--zone"), QStringLiteral("Asia/Tokyo"),
                       QStringLiteral("+1:02:00"), QStringLiteral("CAM_0001.jpg"),
                       QStringLiteral("CAM_0002.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral(
                     "CAM_0001.jpg: 2019-07-04 09:58:00 -> 2019-07-04 11:00:00 (UTC+09:00)\n")),
                 qPrintable(run.out));
        // The phone's photos need no shift, but their file times still date from their creation a
        // moment ago. --no-prefix keeps the names as the order check below expects them.
        run = cli({QStringLiteral("exif-dates"), QStringLiteral("--no-prefix"),
                   QStringLiteral("PXL_1.jpg"), QStringLiteral("PXL_2.jpg"), QStringLiteral("PXL_3.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

        QFileInfoList files = QDir(m_dir->path()).entryInfoList(QDir::Files);
        // The folder lists by name, which would put both CAM files first, so the expected order
        // can come from the file times alone.
        std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
            return a.lastModified() < b.lastModified();
        });
        QStringList order;
        for (const QFileInfo &file : files)
            order << file.fileName();
        QCOMPARE(order, (QStringList{"PXL_1.jpg", "CAM_0001.jpg", "PXL_2.jpg", "CAM_0002.jpg",
                                     "PXL_3.jpg"}));
        // Date-times compare as moments, so the file's local 12:00 in Sydney equals 11:00 at
        // +09:00.
        const QDateTime eleven(QDate(2019, 7, 4), QTime(11, 0), Qt::OffsetFromUTC, 9 * 3600);
        QCOMPARE(QFileInfo(m_dir->filePath(QStringLiteral("CAM_0001.jpg"))).lastModified(), eleven);
        QCOMPARE(tag(m_dir->filePath(QStringLiteral("CAM_0001.jpg")), "OffsetTimeOriginal"),
                 QStringLiteral("+09:00"));

        run = cli({QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("CAM_0002.jpg")});
        const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // The date in the JSON is the wall time without a zone; the offset has a field of its own.
        QCOMPARE(info.value(QStringLiteral("exifDate")).toString(), QStringLiteral("2019-07-04T13:00:00"));
        QCOMPARE(info.value(QStringLiteral("exifOffset")).toString(), QStringLiteral("+09:00"));
        run = cli({QStringLiteral("info"), QStringLiteral("CAM_0002.jpg")});
        QVERIFY2(run.out.contains(QStringLiteral("EXIF date:   2019-07-04 13:00:00 (UTC+09:00)")),
                 qPrintable(run.out));
    }

    // A shift is one step: undo puts every byte and time back, names included.
    void shiftIsUndoneInOneStep()
    {
        // 23:30 less 23 hours is 00:30 on the same day, so the date in the name is still right and
        // the file keeps its name.
        photo(QStringLiteral("2019-07-04 - a.jpg"),
              {QStringLiteral("-DateTimeOriginal=2019:07:04 23:30:00")});
        photo(QStringLiteral("b.jpg"), {QStringLiteral("-DateTimeOriginal=2019:07:05 08:00:00")});
        photo(QStringLiteral("no-date.jpg"), {});
        // Taken once all three photos exist and before the first command, as the state that undo
        // has to bring back.
        const auto original = FixtureFiles::snapshot(m_dir->path());

        // The "--" ends the options; without it the leading minus of the offset could be read as
        // one. The offset is 0 days and 23 hours, as the form allows a day part.
        Run run = cli({QStringLiteral("shift"), QStringLiteral("--"), QStringLiteral("-0:23:00:00"),
                       QStringLiteral("2019-07-04 - a.jpg"), QStringLiteral("b.jpg"),
                       QStringLiteral("no-date.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY2(run.out.contains(QStringLiteral("no-date.jpg: left alone (no EXIF date)")),
                 qPrintable(run.out));
        // A file without a date is counted apart and is no failure: the exit code stays 0.
        QVERIFY2(run.out.contains(QStringLiteral("Shifted 2 files by -23:00:00, 1 left alone")),
                 qPrintable(run.out));
        QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("2019-07-04 - a.jpg"))));
        // 08:00 on the 5th less 23 hours is 09:00 on the 4th, so the shift crosses midnight here.
        QCOMPARE(tag(m_dir->filePath(QStringLiteral("b.jpg")), "DateTimeOriginal"),
                 QStringLiteral("2019:07:04 09:00:00"));

        run = cli({QStringLiteral("undo")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QCOMPARE(FixtureFiles::snapshot(m_dir->path()), original);
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("offset")
            << QStringList{"shift", "+1h", "a.jpg"}
            << "tarvik-cli: shift: \"+1h\" is not an offset of the form [+|-][D:]HH:MM:SS\n";
        QTest::newRow("zone on shift")
            << QStringList{"shift", "--zone", "Mars/Base", "+1:00:00", "a.jpg"}
            << "tarvik-cli: shift: \"Mars/Base\" is not a time zone (use an IANA name such as "
               "Asia/Tokyo or an offset such as +09:00)\n";
        // "+99:00" has the shape of an offset but lies out of range, so checking the form alone
        // would let it through.
        QTest::newRow("zone on date")
            << QStringList{"date", "--zone", "+99:00", "2019", "a.jpg"}
            << "tarvik-cli: date: \"+99:00\" is not a time zone (use an IANA name such as "
               "Asia/Tokyo or an offset such as +09:00)\n";
    }

    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        // The named photo does exist, so the refusal can only come from the bad argument.
        const QString file = photo(QStringLiteral("a.jpg"), {});
        const QByteArray before = FixtureFiles::read(file);
        const Run run = cli(arguments);
        QCOMPARE(run.exitCode, 2);
        // Only the start is compared, which leaves room for further text after the message.
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
        QCOMPARE(FixtureFiles::read(file), before);
    }

    // --zone on the other date commands: the date's wall time is in that zone.
    void zoneOnDateAndCopyDates()
    {
        const QString a = photo(QStringLiteral("a.jpg"), {});
        Run run = cli({QStringLiteral("date"), QStringLiteral("--zone"), QStringLiteral("-05:00"),
                       QStringLiteral("2019-07-04"), QStringLiteral("a.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QString dated = m_dir->filePath(QStringLiteral("2019-07-04 - a.jpg"));
        QCOMPARE(tag(dated, "OffsetTime"), QStringLiteral("-05:00"));
        // A date given without a time is expected at 14:00 in the named zone, which is 19:00 UTC.
        QCOMPARE(QFileInfo(dated).lastModified(),
                 QDateTime(QDate(2019, 7, 4), QTime(14, 0), Qt::OffsetFromUTC, -5 * 3600));

        photo(QStringLiteral("b.jpg"), {});
        run = cli({QStringLiteral("copy-dates"), QStringLiteral("--offset"), QStringLiteral("0"),
                   QStringLiteral("--zone"), QStringLiteral("Asia/Tokyo"),
                   QStringLiteral("2019-07-04 - a.jpg"), QStringLiteral("b.jpg")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // The copied moment is the same, 19:00 UTC, but in Tokyo that is 04:00 on the next day.
        // The prefix therefore says the 5th although the source file's says the 4th.
        const QString copied = m_dir->filePath(QStringLiteral("2019-07-05 - b.jpg"));
        QCOMPARE(tag(copied, "DateTimeOriginal"), QStringLiteral("2019:07:05 04:00:00"));
        QCOMPARE(tag(copied, "OffsetTimeOriginal"), QStringLiteral("+09:00"));
    }
};

} // namespace tarvik_tests::cli_shift_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_shift_test::CliShiftTest)
#include "cli_shift_test.moc"
