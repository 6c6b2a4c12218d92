#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace tarvik {

// A capture date as a camera writes it: the wall-clock date and time and, when
// the photo says so, the offset from UTC that clock was in. Without an offset
// the time is taken to be in the system zone, as every other tool reads it.
class CaptureTime
{
public:
    CaptureTime() = default;
    CaptureTime(const QDate &date, const QTime &time, std::optional<int> offsetSeconds)
        : m_date(date), m_time(time), m_offset(offsetSeconds)
    {
    }

    const QDate &date() const { return m_date; }
    const QTime &time() const { return m_time; }
    std::optional<int> offsetSeconds() const { return m_offset; }
    bool isValid() const { return m_date.isValid() && m_time.isValid(); }

    // The wall-clock time with its offset (or in the system zone): the moment
    // the photo was taken, comparable across cameras and zones.
    QDateTime instant() const;
    // The wall-clock fields as a local date-time, for code that shows or
    // names by the date the camera showed.
    QDateTime wallTime() const { return QDateTime(m_date, m_time); }
    // The same capture with an offset: the one given, else the photo's own,
    // else the system zone's on that date.
    CaptureTime withOffset(int offsetSeconds) const { return {m_date, m_time, offsetSeconds}; }
    int effectiveOffset() const;

    // "2019-07-04 14:00:00 (UTC+09:00)", or without the zone when there is none.
    QString displayText() const;

    // "+09:00", "-03:30", "+00:00", as EXIF's offset tags hold them.
    static QString offsetText(int offsetSeconds);
    // "+09:00" or "-0330" or "Z"; nothing for any other text, and for offsets
    // beyond the ±14 hours zones use.
    static std::optional<int> parseOffset(const QString &text);
    // The system zone's offset at a wall-clock time of that zone.
    static int systemOffsetAt(const QDate &date, const QTime &time);

    bool operator==(const CaptureTime &other) const = default;

private:
    QDate m_date;
    QTime m_time;
    std::optional<int> m_offset;
};

} // namespace tarvik
