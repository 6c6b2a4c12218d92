/*
 * Decides which UTC offset a date gets, from a chosen zone, the photo's own offset or the system
 * zone, in that order. The wall-time and instant methods differ in what stays fixed: the clock
 * reading or the moment. An invalid zone stands for "system" throughout.
 */
#include "models/zone_choice.h"

namespace tarvik {

std::optional<ZoneChoice> ZoneChoice::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return ZoneChoice();
    // Offsets are tried before zone names, so "+09:00" becomes a fixed zone without a database
    // lookup.
    if (const std::optional<int> offset = CaptureTime::parseOffset(trimmed))
        return ZoneChoice(QTimeZone(*offset));
    if (trimmed.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(trimmed.toUtf8()))
        return std::nullopt;
    const QTimeZone zone(trimmed.toUtf8());
    // An invalid zone must not get through, for it would count as the system choice.
    if (!zone.isValid())
        return std::nullopt;
    return ZoneChoice(zone);
}

QString ZoneChoice::label() const
{
    if (isSystem())
        return QStringLiteral("System (UTC%1 today)")
            .arg(CaptureTime::offsetText(QDateTime::currentDateTime().offsetFromUtc()));
    const QString id = QString::fromUtf8(m_zone.id());
    // A fixed offset is named by Qt as "UTC+09:00" already.
    return id;
}

int ZoneChoice::offsetAtWallTime(const QDate &date, const QTime &time,
                                 std::optional<int> existing) const
{
    // The date matters: Europe/Berlin gives 3600 seconds in January and 7200 in July.
    if (!isSystem())
        return QDateTime(date, time, m_zone).offsetFromUtc();
    if (existing)
        return *existing;
    return CaptureTime::systemOffsetAt(date, time);
}

std::optional<int> ZoneChoice::writtenOffset(const QDate &date, const QTime &time,
                                             std::optional<int> existing) const
{
    if (!isSystem())
        return offsetAtWallTime(date, time);
    // Unlike offsetAtWallTime, this does not fall back to the system zone, so the result can be
    // empty.
    return existing;
}

int ZoneChoice::offsetAtInstant(const QDateTime &instant, std::optional<int> existing) const
{
    if (!isSystem())
        return m_zone.offsetFromUtc(instant);
    if (existing)
        return *existing;
    return instant.toLocalTime().offsetFromUtc();
}

CaptureTime ZoneChoice::atWallTime(const QDate &date, const QTime &time,
                                   std::optional<int> existing) const
{
    return CaptureTime(date, time, offsetAtWallTime(date, time, existing));
}

CaptureTime ZoneChoice::atInstant(const QDateTime &instant, std::optional<int> existing) const
{
    const int offset = offsetAtInstant(instant, existing);
    // The moment is kept and the clock moves: 12:00 UTC at offset 32400 becomes 21:00.
    const QDateTime wall = instant.toOffsetFromUtc(offset);
    return CaptureTime(wall.date(), wall.time(), offset);
}

CaptureTime ZoneChoice::read(const CaptureTime &capture) const
{
    if (isSystem())
        return capture;
    // The clock reading is kept and its offset replaced, so the moment it stands for may shift.
    return atWallTime(capture.date(), capture.time());
}

} // namespace tarvik
