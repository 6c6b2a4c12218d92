#pragma once

#include <QDate>
#include <QTimeZone>

#include <optional>

// Turns instants into the wall-clock time of one zone, with the same result as
// QDateTime::fromMSecsSinceEpoch in that zone (LocalCalendar::fromEpochMilliseconds),
// at a fraction of the cost: Qt looks the offset up afresh for every date, while a
// listing's dates mostly fall between the same two of the zone's transitions, so the
// offset is kept for the whole stretch between them. One clock per thread.
class LocalClock
{
public:
    struct WallTime
    {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;

        QDate date() const { return QDate(year, month, day); }
    };

    // The system's zone, asked for once.
    LocalClock();
    explicit LocalClock(QTimeZone zone);

    // Seconds east of UTC at the instant; nothing where Qt has no valid date-time.
    std::optional<int> offsetFromUtc(qint64 msecsSinceEpoch);
    std::optional<WallTime> wallTime(qint64 msecsSinceEpoch);
    const QTimeZone &zone() const { return m_zone; }

private:
    void learnAround(qint64 msecsSinceEpoch);

    QTimeZone m_zone;
    // The offset holds for instants in [m_from, m_until); empty at first.
    qint64 m_from = 0;
    qint64 m_until = 0;
    int m_offset = 0;
};
