#pragma once

#include <QDate>
#include <QTimeZone>

#include <array>
#include <optional>

namespace tarvik {

// Turns instants into the wall-clock time of one zone, with the same result as
// QDateTime::fromMSecsSinceEpoch in that zone (LocalCalendar::fromEpochMilliseconds),
// at a fraction of the cost: Qt looks the offset up afresh for every date, while a
// listing's dates mostly fall between a few pairs of the zone's transitions, so the
// offset is kept for the whole stretch between two of them. One clock per thread.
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
    // The offset holds for instants in [from, until); empty at first.
    struct Stretch
    {
        qint64 from = 0;
        qint64 until = 0;
        int offset = 0;

        bool holds(qint64 msecs) const { return msecs >= from && msecs < until; }
    };

    // The stretch between the zone's transitions either side of the instant.
    std::optional<Stretch> stretchAround(qint64 msecsSinceEpoch, int offset) const;

    QTimeZone m_zone;
    // A few stretches, so that dates alternating between two seasons (a photo taken
    // in summer, copied in winter) do not make the clock ask Qt every time.
    std::array<Stretch, 8> m_known;
    size_t m_last = 0; // the one that answered last
    size_t m_next = 0; // the one to replace next
};

} // namespace tarvik
