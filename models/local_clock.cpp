/*
 * Converts epoch milliseconds to a UTC offset and from there to calendar fields. wallTime() goes
 * through offsetFromUtc(), which tries the stretch that answered last, then the other kept ones,
 * and asks Qt only when none holds the instant. Lookups change the kept stretches and both
 * indexes, so they are not const.
 */
#include "models/local_clock.h"

#include "models/local_calendar.h"

#include <QDateTime>

namespace tarvik {

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;
// About 31,000 years either side of 1970: wide enough for any date a file carries,
// narrow enough that Qt converts every instant in it.
constexpr qint64 kFarthest = qint64(1) << 50;

std::optional<int> qtOffset(qint64 msecs, const QTimeZone &zone)
{
    const QDateTime at = LocalCalendar::fromEpochMilliseconds(msecs, zone);
    if (!at.isValid())
        return std::nullopt;
    return at.offsetFromUtc();
}

QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

LocalClock::LocalClock() : LocalClock(QTimeZone::systemTimeZone()) {}

LocalClock::LocalClock(QTimeZone zone) : m_zone(std::move(zone)) {}

std::optional<LocalClock::Stretch> LocalClock::stretchAround(qint64 msecs, int offset) const
{
    // previousTransition() looks strictly before its argument, so the + 1 lets a transition
    // exactly at msecs start its own stretch.
    const QTimeZone::OffsetData before = m_zone.previousTransition(utc(msecs + 1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(utc(msecs));
    const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : -kFarthest;
    const qint64 until = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : kFarthest;
    // Kept only where Qt itself agrees at both ends of the stretch.
    if (from > msecs || until <= msecs || qtOffset(from, m_zone) != offset
        || qtOffset(until - 1, m_zone) != offset)
        return std::nullopt;
    return Stretch{from, until, offset};
}

std::optional<int> LocalClock::offsetFromUtc(qint64 msecs)
{
    // Unfilled slots have from and until both 0, an empty range that holds no instant, not even 0.
    if (m_known[m_last].holds(msecs))
        return m_known[m_last].offset;
    for (size_t i = 0; i < m_known.size(); ++i) {
        if (m_known[i].holds(msecs)) {
            m_last = i;
            return m_known[i].offset;
        }
    }
    const std::optional<int> offset = qtOffset(msecs, m_zone);
    // Without a zone Qt asks the C library every time; so does this clock.
    if (!offset || !m_zone.isValid() || msecs <= -kFarthest || msecs >= kFarthest - 1)
        return offset;
    if (const std::optional<Stretch> stretch = stretchAround(msecs, *offset)) {
        // Slots are replaced in turn, so the ninth stretch found overwrites the first.
        m_last = m_next;
        m_next = (m_next + 1) % m_known.size();
        m_known[m_last] = *stretch;
    }
    return offset;
}

std::optional<LocalClock::WallTime> LocalClock::wallTime(qint64 msecs)
{
    const std::optional<int> offset = offsetFromUtc(msecs);
    if (!offset)
        return std::nullopt;
    const qint64 local = msecs + qint64(*offset) * 1000;
    qint64 days = local / kMsecsPerDay;
    qint64 inDay = local % kMsecsPerDay;
    // Division truncates toward zero, so a negative remainder borrows a day: a local value of -1
    // gives day -1 and 86399999 ms, which is 1969-12-31 23:59:59.999.
    if (inDay < 0) {
        --days;
        inDay += kMsecsPerDay;
    }
    WallTime wall;
    QDate(1970, 1, 1).addDays(days).getDate(&wall.year, &wall.month, &wall.day);
    wall.millisecond = int(inDay % 1000);
    wall.second = int(inDay / 1000 % 60);
    wall.minute = int(inDay / 60000 % 60);
    wall.hour = int(inDay / 3600000);
    return wall;
}

} // namespace tarvik
