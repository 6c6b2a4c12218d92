#include "models/local_calendar.h"
#include "models/local_clock.h"
#include "support/test_main.h"

#include <QTest>

#include <ctime>

namespace tarvik_tests::local_clock_test {

using namespace tarvik;

namespace {

QDateTime utc(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

} // namespace

// The clock keeps an offset for the stretch between two of the zone's transitions;
// whatever order the instants come in, every wall-clock time must be the one Qt
// gives for that instant in the zone, on both sides of every change.
class LocalClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matchesQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("until");
        const auto row = [](const char *name, const char *zone, const QDateTime &from,
                            const QDateTime &until) {
            QTest::newRow(name) << QByteArray(zone) << from << until;
        };
        row("Berlin", "Europe/Berlin", utc(1890, 1, 1), utc(2045, 1, 1));
        row("New York", "America/New_York", utc(1880, 1, 1), utc(2045, 1, 1));
        row("UTC", "UTC", utc(1900, 1, 1), utc(2045, 1, 1));
        row("Lord Howe half-hour change", "Australia/Lord_Howe", utc(1975, 1, 1),
            utc(2040, 1, 1));
        row("Apia skips a day", "Pacific/Apia", utc(2009, 1, 1), utc(2023, 1, 1));
        row("Sao Paulo midnight changes", "America/Sao_Paulo", utc(1985, 1, 1),
            utc(2022, 1, 1));
        row("Dublin negative summer time", "Europe/Dublin", utc(1960, 1, 1), utc(2030, 1, 1));
        row("Casablanca Ramadan changes", "Africa/Casablanca", utc(2010, 1, 1),
            utc(2040, 1, 1));
        row("Kolkata", "Asia/Kolkata", utc(1900, 1, 1), utc(2030, 1, 1));
        row("Berlin rule-made future", "Europe/Berlin", utc(2200, 1, 1), utc(2210, 1, 1));
    }

    void matchesQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, until);
        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        QList<qint64> instants;
        for (const QTimeZone::OffsetData &change : timeZone.transitions(from, until)) {
            const qint64 at = change.atUtc.toMSecsSinceEpoch();
            for (const qint64 step : {-3600000LL, -1000LL, -1LL, 0LL, 1LL, 1800000LL})
                instants << at + step;
        }
        QVERIFY(!instants.isEmpty() || zone == "UTC" || zone == "Asia/Kolkata");
        for (const QDateTime &edge : {from, until})
            instants << edge.toMSecsSinceEpoch();
        // Far from any transition: before the first, long after the last, the
        // limits of the years written out by hand and beyond.
        instants << utc(1, 1, 1).toMSecsSinceEpoch() << utc(1700, 6, 1).toMSecsSinceEpoch()
                 << utc(9999, 12, 31, 23).toMSecsSinceEpoch()
                 << utc(30000, 7, 1).toMSecsSinceEpoch() << (qint64(1) << 50)
                 << -(qint64(1) << 50) << 8640000000000000LL << -8640000000000000LL
                 << -1 << 0;

        // Forwards, then backwards, then hopping between the ends: the kept
        // stretch is left in every direction.
        QList<qint64> order = instants;
        for (auto it = instants.crbegin(); it != instants.crend(); ++it)
            order << *it;
        for (qsizetype i = 0; i < instants.size() / 2; ++i)
            order << instants[i] << instants[instants.size() - 1 - i];

        LocalClock clock(timeZone);
        for (const qint64 msecs : order) {
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(msecs, timeZone);
            const auto wall = clock.wallTime(msecs);
            const QByteArray where = QByteArray::number(msecs);
            QVERIFY2(wall.has_value() == expected.isValid(), where);
            if (!wall)
                continue;
            QVERIFY2(wall->date() == expected.date(), where);
            QVERIFY2(QTime(wall->hour, wall->minute, wall->second, wall->millisecond)
                         == expected.time(),
                     where);
            QVERIFY2(clock.offsetFromUtc(msecs) == expected.offsetFromUtc(), where);
        }
    }

    // With no zone to go by the clock gives what local time gives.
    void withoutZone()
    {
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "America/New_York");
        tzset();
        LocalClock clock{QTimeZone()};
        for (const QDateTime &at : {utc(2021, 3, 14, 7), utc(2021, 11, 7, 6), utc(1960, 7, 1)}) {
            for (const qint64 step : {-1LL, 0LL}) {
                const qint64 msecs = at.toMSecsSinceEpoch() + step;
                const QDateTime expected = LocalCalendar::fromEpochMilliseconds(msecs);
                const auto wall = clock.wallTime(msecs);
                QVERIFY(wall);
                QCOMPARE(wall->date(), expected.date());
                QCOMPARE(QTime(wall->hour, wall->minute, wall->second, wall->millisecond),
                         expected.time());
            }
        }
        qputenv("TZ", saved);
        tzset();
    }
};

} // namespace tarvik_tests::local_clock_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::local_clock_test::LocalClockTest)
#include "local_clock_test.moc"
