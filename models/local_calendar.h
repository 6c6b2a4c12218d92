#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace tarvik {

// Builds local dates and date-times the way a user writes them, where the written
// fields need not form a valid date.
class LocalCalendar
{
public:
    // The date that year/month/day stand for with calendar normalisation: month 13
    // is January of the next year, day 0 the last day of the previous month,
    // 2023-02-31 is 3 March 2023. Years are astronomical (0 is 1 BC), so no input
    // gives an invalid date.
    static QDate normalisedDate(int year, int month, int day);

    // The local date-time for a date and wall-clock time. A time that a
    // daylight-saving change skips moves forward by the size of the gap (02:30 on
    // a spring-forward night becomes 03:30), so the result is always valid.
    static QDateTime localDateTime(const QDate &date, const QTime &time);

    // Milliseconds since the epoch, as the channel carries instants, to local time.
    static QDateTime fromEpochMilliseconds(qint64 milliseconds);
    // The same in the given zone (the system's, asked for once by the caller).
    // Qt's own local time re-reads the zone file for every conversion, which
    // dominates listing a large folder; a zone object converts from memory. The
    // result shows the same wall-clock time and compares equal to the local one.
    static QDateTime fromEpochMilliseconds(qint64 milliseconds, const QTimeZone &zone);
};

} // namespace tarvik
