/*
 * Checks how the calendar turns loose numbers and wall-clock times into real dates. The first
 * table feeds it days and months out of range, which must carry over into the next or previous
 * month or year. The second switches the process to a zone whose clocks jump and asks for a time
 * inside the gap, which must move forward and stay on the same day. The zone is shared by the
 * whole process, so each row puts the old value back at its end.
 */
#include "models/file_item.h"
#include "models/local_calendar.h"
#include "support/test_main.h"

#include <QTest>

#include <ctime>

namespace tarvik_tests::local_calendar_test {

using namespace tarvik;

// Runs in zones whose clocks jump, so dates built from names and buckets must
// land on the right day even when the wall-clock time does not exist.
class LocalCalendarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalisation_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain") << 2019 << 5 << 12 << QDate(2019, 5, 12);
        QTest::newRow("Feb 31") << 2023 << 2 << 31 << QDate(2023, 3, 3);
        QTest::newRow("leap Feb 30") << 2024 << 2 << 30 << QDate(2024, 3, 1);
        QTest::newRow("month 13") << 2019 << 13 << 1 << QDate(2020, 1, 1);
        // Month 99 is 98 months after January 2019, which is 8 years and 2 months: March 2027. Day
        // 99 is then 98 days after the first of that month.
        QTest::newRow("month 99") << 2019 << 99 << 99 << QDate(2027, 3, 1).addDays(98);
        QTest::newRow("day 0") << 2019 << 3 << 0 << QDate(2019, 2, 28);
        // Month 0 is December 2018, and day 0 of it is the day before the 1st: 30 November.
        QTest::newRow("month 0 day 0") << 2019 << 0 << 0 << QDate(2018, 11, 30);
        QTest::newRow("year 999") << 999 << 1 << 1 << QDate(999, 1, 1);
    }

    void normalisation()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QDate, expected);
        QCOMPARE(LocalCalendar::normalisedDate(year, month, day), expected);
    }

    void gaps_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QTime>("expected");
        // The clocks go from 2:00 straight to 3:00, so 2:30 does not exist and moves on by the
        // hour that was skipped.
        QTest::newRow("Berlin spring forward")
            << QByteArray("Europe/Berlin") << QDate(2019, 3, 31) << QTime(2, 30) << QTime(3, 30);
        QTest::newRow("Berlin ordinary") << QByteArray("Europe/Berlin") << QDate(2019, 3, 31)
                                         << QTime(14, 0) << QTime(14, 0);
        QTest::newRow("Sao Paulo midnight gap")
            << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4) << QTime(0, 0) << QTime(1, 0);
    }

    void gaps()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QTime, expected);
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so it must be told to read TZ again after each
        // change.
        tzset();
        const QDateTime result = LocalCalendar::localDateTime(date, time);
        QVERIFY(result.isValid());
        QCOMPARE(result.date(), date);
        QCOMPARE(result.time(), expected);
        if (zone == "America/Sao_Paulo") {
            // A name dated on the day the clocks skip midnight still carries that day.
            const FileItem item(QStringLiteral("/p/x"), QStringLiteral("2018-11-04 - x.jpg"), 0,
                                result, result, false);
            QCOMPARE(item.fileNameDate()->date(), date);
            QVERIFY(!item.hasDateDiscrepancy());
        }
        qputenv("TZ", saved);
        tzset();
    }
};

} // namespace tarvik_tests::local_calendar_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::local_calendar_test::LocalCalendarTest)
#include "local_calendar_test.moc"
