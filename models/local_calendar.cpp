#include "models/local_calendar.h"

#include <QTimeZone>

namespace tarvik {

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date (astronomical years).
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr qint64 kJulianDayOfEpoch = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

QDate LocalCalendar::normalisedDate(int year, int month, int day)
{
    const qint64 monthIndex = qint64(month) - 1;
    const qint64 y = qint64(year) + floorDiv(monthIndex, 12);
    const qint64 m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    const qint64 days = daysFromCivil(y, m, 1) + (qint64(day) - 1);
    return QDate::fromJulianDay(days + kJulianDayOfEpoch);
}

QDateTime LocalCalendar::localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime direct(date, time, Qt::LocalTime);
    if (direct.isValid() && direct.date() == date && direct.time() == time)
        return direct;
    // In a gap: apply the offset in force before the change, which lands the
    // instant as far past the gap's start as the wall-clock time asked for.
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    const int offset = dayBefore.isValid() ? dayBefore.offsetFromUtc() : direct.offsetFromUtc();
    return QDateTime(date, time, Qt::UTC).addSecs(-offset).toLocalTime();
}

QDateTime LocalCalendar::fromEpochMilliseconds(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
}

QDateTime LocalCalendar::fromEpochMilliseconds(qint64 milliseconds, const QTimeZone &zone)
{
    if (!zone.isValid())
        return fromEpochMilliseconds(milliseconds);
    return QDateTime::fromMSecsSinceEpoch(milliseconds, zone);
}

} // namespace tarvik
