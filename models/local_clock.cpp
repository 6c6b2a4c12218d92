#include "models/local_clock.h"

#include "models/local_calendar.h"

#include <QDateTime>

namespace {

constexpr qint64 kMsecsPerDay = 24 * 60 * 60 * 1000;
// About 31,000 years either side of 1970: wide enough for any date a file carries,
// narrow enough that Qt converts every instant in it.
constexpr qint64 kFarest = qint64(1) << 50;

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

void LocalClock::learnAround(qint64 msecs)
{
    m_from = m_until = 0;
    const std::optional<int> offset = qtOffset(msecs, m_zone);
    // Without a zone Qt asks the C library every time; so does this clock.
    if (!offset || !m_zone.isValid() || msecs <= -kFarest || msecs >= kFarest - 1)
        return;
    const QTimeZone::OffsetData before = m_zone.previousTransition(utc(msecs + 1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(utc(msecs));
    const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : -kFarest;
    const qint64 until = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : kFarest;
    // Kept only where Qt itself agrees at both ends of the stretch.
    if (from > msecs || until <= msecs || qtOffset(from, m_zone) != offset
        || qtOffset(until - 1, m_zone) != offset)
        return;
    m_from = from;
    m_until = until;
    m_offset = *offset;
}

std::optional<int> LocalClock::offsetFromUtc(qint64 msecs)
{
    if (msecs >= m_from && msecs < m_until)
        return m_offset;
    learnAround(msecs);
    if (msecs >= m_from && msecs < m_until)
        return m_offset;
    return qtOffset(msecs, m_zone);
}

std::optional<LocalClock::WallTime> LocalClock::wallTime(qint64 msecs)
{
    const std::optional<int> offset = offsetFromUtc(msecs);
    if (!offset)
        return std::nullopt;
    const qint64 local = msecs + qint64(*offset) * 1000;
    qint64 days = local / kMsecsPerDay;
    qint64 inDay = local % kMsecsPerDay;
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
