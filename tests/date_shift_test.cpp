// Camera clocks and zones: moving a batch's dates by an offset, and the offset
// tags every date write gives. The tests run in Australia/Sydney, whose offset
// is +10:00 in July and +11:00 in January, and which springs forward on
// 3 October 2021 at 02:00.
#include "models/zone_choice.h"
#include "services/operations/date_service.h"
#include "services/operations/date_shift_service.h"
#include "services/operations/bulk_exif_date_service.h"
#include "service_test_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarvik_tests::date_shift_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

// Without an offset the text is local time, which is Sydney's here. With one, the same clock
// reading is pinned to that offset: "2019-07-04T12:00:00" is 02:00 UTC on its own and 03:00 UTC
// with "+09:00".
QDateTime at(const char *text, const char *offset)
{
    QDateTime local = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    if (!*offset)
        return local;
    // A non-empty offset must parse, as the result is dereferenced unchecked.
    const int seconds = *CaptureTime::parseOffset(QString::fromLatin1(offset));
    return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, seconds);
}

// A JPEG whose EXIF says `assignments` (exiftool's "-Tag=value").
QString photo(const QTemporaryDir &dir, const QString &name, const QStringList &assignments)
{
    const QString path = dir.filePath(name);
    // Any failure gives an empty path, which the callers check before they go on.
    if (!writeJpeg(path))
        return {};
    if (!assignments.isEmpty() && !exifWrite(assignments, path))
        return {};
    return path;
}

// Sets the modified time to the nanosecond, finer than the milliseconds the host's dates are
// compared in. The access time gets the same value, because the call takes both.
bool setModifiedNs(const QString &path, qint64 seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// The expected values rest on the fixed zone set in initMain; in another zone the rows without an
// offset would mean other instants.
class DateShiftTest : public QObject
{
    Q_OBJECT
public:
    // Runs before the application object is made.
    static void initMain()
    {
        // The zone is set this early so that no time is converted in the machine's own zone first;
        // tzset makes the C library read the variable again.
        qputenv("TZ", "Australia/Sydney");
        ::tzset();
    }

private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: refused
        // Three fields are hours, minutes and seconds: 3600 + 120 = 3720.
        QTest::newRow("hours") << "+1:02:00" << qint64(3720);
        QTest::newRow("no sign") << "01:02:03" << qint64(3723);
        // The sign covers the whole value, so the three hours are taken off along with the two
        // days.
        QTest::newRow("negative with days") << "-2:03:00:00" << qint64(-(2 * 86400 + 3 * 3600));
        // Without a days field the hours may go past 23.
        QTest::newRow("hours past a day") << "36:00:00" << qint64(36 * 3600);
        QTest::newRow("minutes out of range") << "+1:60:00" << qint64(-1);
        // With a days field the hours must stay below 24, so a day can only be written as a day.
        QTest::newRow("hours with days out of range") << "1:24:00:00" << qint64(-1);
        // Two fields alone are refused, not read as hours and minutes.
        QTest::newRow("no seconds") << "+1:02" << qint64(-1);
        QTest::newRow("words") << "one hour" << qint64(-1);
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const std::optional<qint64> parsed = DateShiftService::parseOffset(text);
        // -1 stands for "refused", so no row may use an offset of minus one second.
        QCOMPARE(parsed.value_or(-1), seconds);
        // The round trip compares seconds and not text, since one offset can be written in several
        // ways, such as "36:00:00" or one day and 12 hours.
        if (parsed)
            QCOMPARE(DateShiftService::parseOffset(DateShiftService::formatOffset(*parsed)), parsed);
    }

    void zones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("julyOffset"); // on 2019-07-04 14:00 in that zone
        QTest::newRow("IANA name") << "Asia/Tokyo" << true << 9 * 3600;
        // The minutes take the sign too: -(10800 + 1800) = -12600.
        QTest::newRow("offset") << "-03:30" << true << -(3 * 3600 + 1800);
        QTest::newRow("offset without colon") << "+0545" << true << 5 * 3600 + 2700;
        // Sydney is at +10:00 in July; this row holds only with the zone set in initMain.
        QTest::newRow("system") << "system" << true << 10 * 3600;
        QTest::newRow("unknown name") << "Mars/Olympus_Mons" << false << 0;
        QTest::newRow("offset past a day") << "+25:00" << false << 0;
        // No text is no zone, which is why the tests below pass "system" when a row names none.
        QTest::newRow("empty") << "" << false << 0;
    }

    void zones()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        QFETCH(int, julyOffset);
        const std::optional<ZoneChoice> zone = ZoneChoice::parse(text);
        QCOMPARE(zone.has_value(), known);
        // The offset is asked for a date and time, because a named zone can have different offsets
        // over the year.
        if (zone)
            QCOMPARE(zone->offsetAtWallTime(QDate(2019, 7, 4), QTime(14, 0)), julyOffset);
    }

    // Every date the photo has moves by the offset as an instant and is written
    // in its zone; the name's prefix follows at its own granularity, the file
    // times become the new capture instant, and SubSec tags stay.
    void shift_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("offsetTag"); // empty: the photo has none
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("shifted");
        QTest::addColumn<QString>("newOffset");

        // 23:30 plus one hour is 00:30 on 5 July, so the day in the name moves too, and the
        // photo's +09:00 stays.
        QTest::newRow("across midnight, own offset")
            << "2021-07-04 - a.jpg" << "2021:07:04 23:30:00" << "+09:00" << "+1:00:00" << ""
            << "2021-07-05 - a.jpg" << "2021:07:05 00:30:00" << "+09:00";
        // The separator after the date is kept as it was; it is not turned into " - ".
        QTest::newRow("a space after the date, which stays")
            << "2024-12-31 eve.jpg" << "2024:12:31 23:30:00" << "+09:00" << "+1:00:00" << ""
            << "2025-01-01 eve.jpg" << "2025:01:01 00:30:00" << "+09:00";
        QTest::newRow("an underscore after the date, which stays")
            << "2024-12-31_party.jpg" << "2024:12:31 23:30:00" << "+09:00" << "+1:00:00" << ""
            << "2025-01-01_party.jpg" << "2025:01:01 00:30:00" << "+09:00";
        // A month prefix stays a month: the step past New Year's Eve turns 2024-12 into 2025-01,
        // with no day added.
        QTest::newRow("a month and a space")
            << "2024-12 month.jpg" << "2024:12:31 23:30:00" << "+09:00" << "+1:00:00" << ""
            << "2025-01 month.jpg" << "2025:01:01 00:30:00" << "+09:00";
        // With no offset tag the time is Sydney's: 22:00 on 30 June plus three hours is 01:00 on 1
        // July, and still no tag is written.
        QTest::newRow("month end, system winter")
            << "2021-06 - b.jpg" << "2021:06:30 22:00:00" << "" << "+03:00:00" << ""
            << "2021-07 - b.jpg" << "2021:07:01 01:00:00" << "";
        // A year prefix goes back as well: 00:30 on 1 January less one hour lies in 2020.
        QTest::newRow("year end backwards, system summer")
            << "2021 - c.jpg" << "2021:01:01 00:30:00" << "" << "-1:00:00" << ""
            << "2020 - c.jpg" << "2020:12:31 23:30:00" << "";
        // Two days and one hour from 30 December 12:00 is 1 January 13:00. A name without a date
        // does not gain one from a shift.
        QTest::newRow("year end with days")
            << "d.jpg" << "2020:12:30 12:00:00" << "+11:00" << "+2:01:00:00" << ""
            << "d.jpg" << "2021:01:01 13:00:00" << "+11:00";
        // Clocks jump from 02:00 to 03:00 that night. 01:30 at +10:00 plus one hour of real time
        // is 03:30 at +11:00; adding to the clock reading would give 02:30, which does not exist.
        QTest::newRow("into daylight saving")
            << "2021-10-03 - e.jpg" << "2021:10:03 01:30:00" << "" << "+1:00:00" << ""
            << "2021-10-03 - e.jpg" << "2021:10:03 03:30:00" << "";
        // The photo names no zone, so its time is read in the chosen one: 09:58 plus 1:02 is
        // 11:00, now tagged +09:00.
        QTest::newRow("camera on trip time, zone chosen")
            << "f.jpg" << "2019:07:04 09:58:00" << "" << "+1:02:00" << "Asia/Tokyo"
            << "f.jpg" << "2019:07:04 11:00:00" << "+09:00";
        // The chosen zone replaces the tag without converting the clock reading: 10:00 is taken as
        // -05:00 and becomes 10:30. Converting from +02:00 first would have given 03:30.
        QTest::newRow("chosen zone overrides the photo's")
            << "g.jpg" << "2019:07:04 10:00:00" << "+02:00" << "+0:30:00" << "-05:00"
            << "g.jpg" << "2019:07:04 10:30:00" << "-05:00";
    }

    void shift()
    {
        QFETCH(QString, name);
        QFETCH(QString, original);
        QFETCH(QString, offsetTag);
        QFETCH(QString, shift);
        QFETCH(QString, zone);
        QFETCH(QString, newName);
        QFETCH(QString, shifted);
        QFETCH(QString, newOffset);

        HostFixture host;
        QTemporaryDir dir;
        // CreateDate and ModifyDate differ from the capture date, and move alike.
        QStringList tags{QStringLiteral("-DateTimeOriginal=") + original,
                         QStringLiteral("-CreateDate=") + original,
                         QStringLiteral("-ModifyDate=2022:02:02 12:00:00"),
                         QStringLiteral("-SubSecTimeOriginal=123")};
        // OffsetTime, which belongs to ModifyDate, is left out, so that date has no offset tag of
        // its own.
        if (!offsetTag.isEmpty())
            tags << QStringLiteral("-OffsetTimeOriginal=") + offsetTag
                 << QStringLiteral("-OffsetTimeDigitized=") + offsetTag;
        const QString path = photo(dir, name, tags);
        QVERIFY(!path.isEmpty());
        // The rows hold offsets and zones that parse, so both results are dereferenced directly.
        const qint64 seconds = *DateShiftService::parseOffset(shift);
        const ZoneChoice choice = *ZoneChoice::parse(zone.isEmpty() ? "system" : zone);

        DateShiftService service;
        // The previews are handed on to apply together with the same seconds and zone they were
        // made for.
        const QList<DateShiftPreview> previews =
            QCoro::waitFor(service.preview({FixtureFiles::itemAt(path)}, seconds, choice));
        QCOMPARE(previews.size(), 1);
        // On failure the skip reason is printed, which tells why a row was left alone.
        QVERIFY2(previews[0].willShift(), qPrintable(previews[0].skipReason));
        QCOMPARE(previews[0].newName, newName);
        const QList<DateSyncResult> results =
            QCoro::waitFor(service.apply(ownStep, previews, seconds, choice));
        QCOMPARE(results.size(), 1);
        QVERIFY2(results[0].success(), qPrintable(results[0].error().value_or(QString())));
        const QString newPath = dir.filePath(newName);
        QCOMPARE(results[0].path(), newPath);

        QCOMPARE(exifTag(newPath, QStringLiteral("DateTimeOriginal")), shifted);
        QCOMPARE(exifTag(newPath, QStringLiteral("CreateDate")), shifted);
        // Both tags must hold the expected offset; for a photo that had none and got no zone they
        // must stay empty.
        QCOMPARE(exifTag(newPath, QStringLiteral("OffsetTimeOriginal")), newOffset);
        QCOMPARE(exifTag(newPath, QStringLiteral("OffsetTimeDigitized")), newOffset);
        // The fraction of a second is not part of the shift, so its tag has to survive the
        // rewrite.
        QCOMPARE(exifTag(newPath, QStringLiteral("SubSecTimeOriginal")), QStringLiteral("123"));
        // ModifyDate moved by the same duration, in its own zone.
        QVERIFY(exifTag(newPath, QStringLiteral("ModifyDate")) != QStringLiteral("2022:02:02 12:00:00"));

        // A photo without an offset gets none; its time is the system zone's.
        const QDateTime instant = QDateTime::fromString(shifted, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // Turns the expected clock reading into an instant: 11:00 with +09:00 is 02:00 UTC, while
        // the same reading without an offset is Sydney's, 01:00 UTC in July.
        const QDateTime expected = newOffset.isEmpty()
            ? instant
            : QDateTime(instant.date(), instant.time(), Qt::OffsetFromUTC,
                        *CaptureTime::parseOffset(newOffset));
        // Both file times are the new capture instant, not the old file times plus the offset.
        QCOMPARE(hostDates(newPath).created, std::optional<qint64>(ms(expected)));
        QCOMPARE(hostDates(newPath).modified, std::optional<qint64>(ms(expected)));
        // Compared in UTC, so the value read back from the photo has to be the same instant
        // whatever zone it is written in.
        QCOMPARE(ExifService::readCaptureTimeNow(newPath)->instant(), expected.toUTC());
    }

    // A photo without a date, or whose date would leave 1900-2100, is left
    // alone byte for byte and says why.
    void leftAlone_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("reason");
        // The test names the file "2019 - x.jpg"; a date in the name does not stand in for a
        // missing EXIF date.
        QTest::newRow("no EXIF date") << QStringList() << "+1:00:00" << "no EXIF date";
        // One day after 31 December 2100 is 1 January 2101, just past the range.
        QTest::newRow("past 2100") << QStringList{"-DateTimeOriginal=2100:12:31 20:00:00"}
                                   << "+1:00:00:00"
                                   << "the new date would fall outside 1900\u20132100";
        // 01:00 on 1 January 1900 less two hours is 23:00 on 31 December 1899.
        QTest::newRow("before 1900") << QStringList{"-DateTimeOriginal=1900:01:01 01:00:00"}
                                     << "-2:00:00" << "the new date would fall outside 1900\u20132100";
    }

    void leftAlone()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, shift);
        QFETCH(QString, reason);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = photo(dir, QStringLiteral("2019 - x.jpg"), tags);
        QVERIFY(!path.isEmpty());
        // Taken after the EXIF was prepared, so the comparison below sees only what the shift
        // does.
        const QByteArray before = FixtureFiles::read(path);
        const HostDates datesBefore = hostDates(path);

        DateShiftService service;
        const qint64 seconds = *DateShiftService::parseOffset(shift);
        const QList<DateShiftPreview> previews =
            QCoro::waitFor(service.preview({FixtureFiles::itemAt(path)}, seconds));
        QCOMPARE(previews[0].skipReason, reason);
        // A preview that will not shift yields no result at all, rather than a failed one.
        QVERIFY(QCoro::waitFor(service.apply(ownStep, previews, seconds)).isEmpty());
        // The write refuses it too, should the file change after the preview.
        QVERIFY(!ExifService::shiftDatesNow(ownStep, path, seconds, ZoneChoice()).success());
        QCOMPARE(FixtureFiles::read(path), before);
        QCOMPARE(hostDates(path).modified, datesBefore.modified);
    }

    // Files without EXIF: the file times move by the offset and the prefix follows.
    void otherFilesMoveTheirFileTimes()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("2019-07-04 - Scan.pdf"));
        QVERIFY(FixtureFiles::write(path, "%PDF-1.4 not really"));
        // 23:00 plus one hour is midnight, the smallest step that carries the name's day over to 5
        // July.
        const QDateTime created = at("2019-07-04T23:00:00", "");
        QVERIFY(setHostDates(path, created));
        // Ten minutes after the created time, so the two can be told apart: each must move from
        // its own value.
        const qint64 modifiedSeconds = created.toSecsSinceEpoch() + 600;
        // This comes after the host has set its dates, so the finer modified time is the one that
        // stays. The odd nanoseconds would show any rounding.
        QVERIFY(setModifiedNs(path, modifiedSeconds, 677753102));
        const QByteArray before = FixtureFiles::read(path);
        // As the folder listing gives it: the host's created time.
        const FileItem item(path, QFileInfo(path).fileName(), before.size(), created,
                            QFileInfo(path).lastModified(), false);

        DateShiftService service;
        const QList<DateShiftPreview> previews =
            QCoro::waitFor(service.preview({item}, 3600));
        QCOMPARE(previews[0].newName, QStringLiteral("2019-07-05 - Scan.pdf"));
        // No zone is passed here: a file without EXIF moves by a plain duration.
        const QList<DateSyncResult> results = QCoro::waitFor(service.apply(ownStep, previews, 3600));
        QVERIFY(results[0].success());
        const QString moved = dir.filePath(QStringLiteral("2019-07-05 - Scan.pdf"));
        QCOMPARE(FixtureFiles::read(moved), before);
        QCOMPARE(hostDates(moved).created, std::optional<qint64>(ms(created) + 3600 * 1000));
        // The host works in milliseconds, so 677753102 ns appear as 677 ms.
        QCOMPARE(hostDates(moved).modified,
                 std::optional<qint64>((modifiedSeconds + 3600) * 1000 + 677));
        // The modified time moves whole, to the nanosecond.
        struct stat after {};
        // stat shows the nanoseconds that the host's dates leave out.
        QCOMPARE(::stat(QFile::encodeName(moved).constData(), &after), 0);
        QCOMPARE(qint64(after.st_mtim.tv_sec), modifiedSeconds + 3600);
        QCOMPARE(qint64(after.st_mtim.tv_nsec), qint64(677753102));
    }

    // The offset a date write gives: the chosen zone's, else the photo's own,
    // else none, the time being the system zone's on that date; the file times
    // are that instant.
    void writtenOffsets_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("ownOffset");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("offset");
        // Neither the photo nor the user names a zone, so no tag is written and 14:00 is Sydney's,
        // at +10:00.
        QTest::newRow("system, winter") << "2019-07-04" << "" << "" << "";
        // The same clock time in January is at +11:00. The missing tag looks alike, so the file
        // times tell whether the offset was taken for the date written and not for today.
        QTest::newRow("system, summer") << "2019-01-04" << "" << "" << "";
        // The photo's offset is kept although its date is replaced.
        QTest::newRow("the photo's own") << "2019-07-04" << "+05:30" << "" << "+05:30";
        // A chosen zone wins over the photo's own +05:30.
        QTest::newRow("chosen name") << "2019-07-04" << "+05:30" << "Asia/Tokyo" << "+09:00";
        QTest::newRow("chosen offset") << "2019-01-04" << "" << "-03:00" << "-03:00";
    }

    void writtenOffsets()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, ownOffset);
        QFETCH(QString, zone);
        QFETCH(QString, offset);
        HostFixture host;
        QTemporaryDir dir;
        QStringList tags;
        // The offset comes with an old date, as on a real photo; the write must replace the date
        // and may not lose the offset.
        if (!ownOffset.isEmpty())
            tags << QStringLiteral("-DateTimeOriginal=2000:01:01 00:00:00")
                 << QStringLiteral("-OffsetTimeOriginal=") + ownOffset;
        const QString path = photo(dir, QStringLiteral("p.jpg"), tags);
        QVERIFY(!path.isEmpty());

        DateService service;
        const DateBucket day = *DateBucket::tryParse(bucket);
        const ZoneChoice choice = *ZoneChoice::parse(zone.isEmpty() ? "system" : zone);
        // No time is given, so the day's default is written.
        const QList<DateSyncResult> results =
            QCoro::waitFor(service.applyBatch(ownStep, {FixtureFiles::itemAt(path)}, day, std::nullopt, choice));
        QVERIFY2(results[0].success(), qPrintable(results[0].error().value_or(QString())));
        const QString newPath = results[0].path();
        QCOMPARE(exifTag(newPath, QStringLiteral("DateTimeOriginal")),
                 day.defaultDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")));
        // The three offset tags are written alike, also those the photo did not have before.
        for (const char *tag : {"OffsetTime", "OffsetTimeOriginal", "OffsetTimeDigitized"})
            QCOMPARE(exifTag(newPath, QString::fromLatin1(tag)), offset);
        const QDateTime wall = day.defaultDateTime();
        // The written clock time at the expected offset gives the instant: 14:00 at -03:00 is
        // 17:00 UTC.
        const QDateTime instant = offset.isEmpty()
            ? wall
            : QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC,
                        *CaptureTime::parseOffset(offset));
        QCOMPARE(hostDates(newPath).created, std::optional<qint64>(ms(instant)));
        QCOMPARE(hostDates(newPath).modified, std::optional<qint64>(ms(instant)));

        // The single-file path gives the same.
        const QString other = photo(dir, QStringLiteral("q.jpg"), tags);
        // Works on a second photo with the same tags, because the first one has already been dated
        // and renamed.
        const DateSyncResult single = QCoro::waitFor(
            service.applyDate(ownStep, FixtureFiles::itemAt(other), day, std::nullopt, choice));
        QVERIFY(single.success());
        QCOMPARE(exifTag(single.path(), QStringLiteral("OffsetTimeOriginal")), offset);
        QCOMPARE(hostDates(single.path()).modified, std::optional<qint64>(ms(instant)));
    }

    // A photo's own date with its zone becomes its file times as that instant.
    void exifDatesUseThePhotosZone()
    {
        HostFixture host;
        QTemporaryDir dir;
        const QString path = photo(dir, QStringLiteral("phone.jpg"),
                                   {QStringLiteral("-DateTimeOriginal=2019:07:04 12:00:00"),
                                    QStringLiteral("-OffsetTimeOriginal=+09:00")});
        QVERIFY(!path.isEmpty());
        // This service takes no bucket: the date comes from the photo itself.
        BulkExifDateService bulk;
        const BulkExifDateSummary summary =
            QCoro::waitFor(bulk.apply(ownStep, {FixtureFiles::itemAt(path)}));
        QCOMPARE(summary.applied(), 1);
        const QString dated = dir.filePath(QStringLiteral("2019-07-04 - phone.jpg"));
        // The clock time and the offset stay as the camera wrote them; only the name and the file
        // times are derived from them.
        QCOMPARE(exifTag(dated, QStringLiteral("DateTimeOriginal")),
                 QStringLiteral("2019:07:04 12:00:00"));
        QCOMPARE(exifTag(dated, QStringLiteral("OffsetTimeOriginal")), QStringLiteral("+09:00"));
        // 12:00 at +09:00 is 03:00 UTC, which is 13:00 in Sydney. Reading the clock time as local
        // would set the file an hour early.
        QCOMPARE(hostDates(dated).created, std::optional<qint64>(ms(at("2019-07-04T12:00:00", "+09:00"))));
    }

    // Every date of one photo is written in one zone: a date without an offset
    // tag of its own is read in the photo's zone and keeps meaning the same
    // instant as the others.
    void onePhotoOneZone_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("original");   // DateTimeOriginal after
        QTest::addColumn<QString>("digitized");  // CreateDate after
        QTest::addColumn<QString>("modified");   // ModifyDate after
        QTest::addColumn<QString>("offset");     // every offset tag after; empty: none

        // The three dates start out equal, so any difference afterwards comes from the offset tags
        // of the row.
        const QStringList dates{QStringLiteral("-DateTimeOriginal=2021:07:04 10:00:00"),
                                QStringLiteral("-CreateDate=2021:07:04 10:00:00"),
                                QStringLiteral("-ModifyDate=2021:07:04 10:00:00")};
        // The two dates without a tag are read at -05:00 like the original, so all three go from
        // 10:00 to 11:00 together.
        QTest::newRow("only the original has an offset")
            << (dates + QStringList{QStringLiteral("-OffsetTimeOriginal=-05:00")}) << ""
            << "2021:07:04 11:00:00" << "2021:07:04 11:00:00" << "2021:07:04 11:00:00"
            << "-05:00";
        // ModifyDate has its own zone: 10:00 at +02:00 is 08:00 UTC, one hour later 09:00 UTC,
        // which is 04:00 at -05:00.
        QTest::newRow("the modify date in another zone")
            << (dates + QStringList{QStringLiteral("-OffsetTimeOriginal=-05:00"),
                                    QStringLiteral("-OffsetTime=+02:00")})
            << "" << "2021:07:04 11:00:00" << "2021:07:04 11:00:00" << "2021:07:04 04:00:00"
            << "-05:00";
        QTest::newRow("no offset anywhere, none added")
            << dates << "" << "2021:07:04 11:00:00" << "2021:07:04 11:00:00"
            << "2021:07:04 11:00:00" << "";
        // The untagged times are read as Tokyo's and gain its offset; the clock moves by the one
        // hour alone.
        QTest::newRow("no offset, a zone chosen")
            << dates << "Asia/Tokyo" << "2021:07:04 11:00:00" << "2021:07:04 11:00:00"
            << "2021:07:04 11:00:00" << "+09:00";
    }

    void onePhotoOneZone()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, zone);
        QFETCH(QString, original);
        QFETCH(QString, digitized);
        QFETCH(QString, modified);
        QFETCH(QString, offset);
        HostFixture host;
        QTemporaryDir dir;
        const QString path = photo(dir, QStringLiteral("p.jpg"), tags);
        QVERIFY(!path.isEmpty());
        const ZoneChoice choice = *ZoneChoice::parse(zone.isEmpty() ? "system" : zone);
        // Shifts the EXIF directly by one hour, without preview or rename, so the file is read
        // back under its old name.
        QVERIFY(ExifService::shiftDatesNow(ownStep, path, 3600, choice).success());

        // -s3 prints bare values, one per line in the order asked for, and -f prints "-" for a
        // missing tag, so there are six lines whichever tags exist.
        const QStringList read = QString::fromUtf8(FixtureFiles::exiftoolOutput(
            {QStringLiteral("-s3"), QStringLiteral("-f"), QStringLiteral("-DateTimeOriginal"),
             QStringLiteral("-CreateDate"), QStringLiteral("-ModifyDate"),
             QStringLiteral("-OffsetTimeOriginal"), QStringLiteral("-OffsetTimeDigitized"),
             QStringLiteral("-OffsetTime"), path})).trimmed().split(QLatin1Char('\n'));
        // Matches the "-" that -f gives for a tag that is not there.
        const QString none = offset.isEmpty() ? QStringLiteral("-") : offset;
        QCOMPARE(read, (QStringList{original, digitized, modified, none, none, none}));
    }

    // "This photo was taken at": the offset that makes the capture that time.
    void offsetFromTheTrueTime()
    {
        // The camera time has no zone. The true time counts as a clock reading in the chosen zone,
        // so 11:00 less 09:58 gives 3720 seconds; taken as Sydney's instant it would give only
        // 120.
        const CaptureTime camera(QDate(2019, 7, 4), QTime(9, 58), std::nullopt);
        QCOMPARE(DateShiftService::offsetFor(camera, at("2019-07-04T11:00:00", ""),
                                             *ZoneChoice::parse("Asia/Tokyo")),
                 qint64(3720));
        // With no zone chosen the photo's own +09:00 serves for both times, so the same clock
        // reading one day earlier is exactly -86400 seconds, with no trace of Sydney's offset.
        const CaptureTime zoned(QDate(2019, 7, 4), QTime(9, 58), 9 * 3600);
        QCOMPARE(DateShiftService::offsetFor(zoned, at("2019-07-03T09:58:00", ""), ZoneChoice()),
                 qint64(-86400));
        // The offset is shown because the time carries one.
        QCOMPARE(zoned.displayText(), QStringLiteral("2019-07-04 09:58:00 (UTC+09:00)"));
    }
};

} // namespace tarvik_tests::date_shift_test

// The services here are driven without a window, so the variant without a GUI is enough.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::date_shift_test::DateShiftTest)

#include "date_shift_test.moc"
