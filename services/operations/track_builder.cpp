/*
 * Gathers position fixes into a timed and an untimed list and makes a Track of them. Fixes come in
 * singly, checked on entry, or as the lists and counts of a finished track; finish() sorts,
 * removes repeated instants, hands everything over and leaves the builder empty for the next
 * track.
 */
#include "services/operations/track_builder.h"

#include "services/operations/track_input_limits.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

bool onGlobe(const TrackFix &fix)
{
    // (0, 0) is where loggers put a fix they did not have; no trip goes there.
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude)
        && std::fabs(fix.latitude) <= 90 && std::fabs(fix.longitude) <= 180
        && !(fix.latitude == 0 && fix.longitude == 0)
        && (!fix.hasAltitude() || std::isfinite(fix.altitude));
}

} // namespace

void TrackBuilder::add(const TrackFix &fix)
{
    if (!onGlobe(fix)) {
        ++m_dropped.offGlobe;
        return;
    }
    if (fix.hasTime() && (fix.msecs < Track::earliestMs || fix.msecs > Track::latestMs)) {
        ++m_dropped.outOfYears;
        return;
    }
    (fix.hasTime() ? m_timed : m_untimed).push_back(fix);
}

// Appends without repeating the checks of the other add(), and leaves the timed list unsorted
// until finish(). Duplicates between tracks are counted there, on top of the counts added here.
void TrackBuilder::add(const Track &track)
{
    m_timed.insert(m_timed.end(), track.timedFixes().begin(), track.timedFixes().end());
    m_untimed.insert(m_untimed.end(), track.untimedFixes().begin(), track.untimedFixes().end());
    m_dropped.duplicates += track.dropped().duplicates;
    m_dropped.offGlobe += track.dropped().offGlobe;
    m_dropped.unreadable += track.dropped().unreadable;
    m_dropped.outOfYears += track.dropped().outOfYears;
    m_cutShort += track.cutShort();
}

Track TrackBuilder::finish()
{
    // Stable, so that of two fixes at one instant the one read first stays.
    std::stable_sort(m_timed.begin(), m_timed.end(),
                     [](const TrackFix &a, const TrackFix &b) { return a.msecs < b.msecs; });
    // Only neighbours are compared, so the sort must come first: 1000, 2000, 2000, 3000 leaves
    // three fixes and counts one duplicate.
    const auto end = std::unique(m_timed.begin(), m_timed.end(),
                                 [](const TrackFix &a, const TrackFix &b) {
                                     return a.msecs == b.msecs;
                                 });
    m_dropped.duplicates += qsizetype(m_timed.end() - end);
    m_timed.erase(end, m_timed.end());
    m_timed.shrink_to_fit();
    m_untimed.shrink_to_fit();
    // A moved-from vector has no promised content, hence the resets that follow.
    Track track(std::move(m_timed), std::move(m_untimed), m_dropped, m_cutShort);
    m_timed = {};
    m_untimed = {};
    m_dropped = {};
    m_cutShort = {};
    return track;
}

std::optional<qint64> TrackBuilder::parseTime(QStringView text)
{
    if (text.size() > trackLimits::maxNumberChars)
        return std::nullopt;
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // Keeps the clock reading and changes only the zone: 10:00 without a zone becomes 10:00 UTC,
    // while 10:00+02:00 never gets here and gives 08:00 UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time = QDateTime(time.date(), time.time(), Qt::UTC);
    return time.toMSecsSinceEpoch();
}

} // namespace tarvik
