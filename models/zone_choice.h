#pragma once

#include "models/capture_time.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tarvik {

// The zone an operation writes its dates in. The default, "System", keeps a
// photo's own offset and gives any other date the system zone's offset on
// that date; a chosen zone (an IANA name or a fixed offset) gives every date
// that zone's offset on that date.
class ZoneChoice
{
public:
    ZoneChoice() = default; // the system zone
    explicit ZoneChoice(const QTimeZone &zone) : m_zone(zone) {}

    // "Asia/Tokyo", "+09:00", "UTC", or "system"; nothing for a name the
    // zone database does not know or an offset out of range.
    static std::optional<ZoneChoice> parse(const QString &text);

    bool isSystem() const { return !m_zone.isValid(); }
    const QTimeZone &zone() const { return m_zone; }
    // "System (UTC+02:00 today)", the zone's name, or "UTC+09:00".
    QString label() const;

    // The offset a date written at this wall-clock time gets: the chosen
    // zone's, else `existing` (the photo's own), else the system zone's.
    int offsetAtWallTime(const QDate &date, const QTime &time,
                         std::optional<int> existing = std::nullopt) const;
    // The offset tag a date written at this wall-clock time carries: the
    // chosen zone's, else `existing`; none when neither is there, for a photo
    // that never said its zone is not given one nobody chose.
    std::optional<int> writtenOffset(const QDate &date, const QTime &time,
                                     std::optional<int> existing) const;
    // The same for a date given as an instant (a file's time).
    int offsetAtInstant(const QDateTime &instant, std::optional<int> existing = std::nullopt) const;
    // A wall-clock time read in this zone (the system's when none was chosen,
    // or `existing` when the photo has it), as a capture with its offset.
    CaptureTime atWallTime(const QDate &date, const QTime &time,
                           std::optional<int> existing = std::nullopt) const;
    CaptureTime atInstant(const QDateTime &instant, std::optional<int> existing = std::nullopt) const;
    // A photo's capture time as this choice reads it: a chosen zone says what
    // zone the camera's clock showed, so its wall-clock time is taken to be in
    // it; the system choice keeps the capture as it is.
    CaptureTime read(const CaptureTime &capture) const;

    bool operator==(const ZoneChoice &other) const { return m_zone == other.m_zone; }

private:
    QTimeZone m_zone;
};

} // namespace tarvik
