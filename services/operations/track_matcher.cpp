/*
 * Finds the position of an instant on a track and, the other way round, the instant of a place.
 * The first does a binary search for the fixes around the instant and interpolates between them;
 * the second measures the distance to every piece of the track. Both depend on the timed fixes
 * being sorted by time, and both refuse to draw a line between fixes further apart than the
 * largest gap.
 */
#include "services/operations/track_matcher.h"

#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

namespace tarvik {

namespace {

constexpr double earthRadius = 6371008.8; // metres, the mean radius

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Longitudes on the short way round, so that a track over the date line does
// not pass through the other side of the globe.
double lerpLongitude(double from, double to, double f)
{
    // From 179 to -179 the difference is -358, which becomes 2. With f at 0.75 the result is
    // 180.5, which is brought back to -179.5.
    double delta = to - from;
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    double result = from + delta * f;
    if (result > 180)
        result -= 360;
    else if (result < -180)
        result += 360;
    return result;
}

// `later - earlier`, held at the largest value where it would overflow: a span
// that long is beyond any gap, and a wrapped one would look short.
qint64 span(qint64 earlier, qint64 later)
{
    qint64 result = 0;
    if (qSubOverflow(later, earlier, &result))
        return later > earlier ? std::numeric_limits<qint64>::max()
                               : std::numeric_limits<qint64>::min();
    return result;
}

// A fix taken as it stands: the false says that nothing was interpolated.
TrackMatch at(const TrackFix &fix, qint64 distance)
{
    return {fix.location(), distance, false, {}};
}

} // namespace

TrackMatcher::TrackMatcher(const Track &track, qint64 maxGapMs)
    : m_track(track), m_maxGapMs(maxGapMs)
{
}

TrackMatch TrackMatcher::match(qint64 msecs) const
{
    const std::vector<TrackFix> &fixes = m_track.timedFixes();
    if (fixes.empty())
        return {std::nullopt, std::nullopt, false, tr("the track has no times")};
    const QString tooFar = tr("no fix within %1").arg(durationText(m_maxGapMs));
    // The first fix at or after the instant, so an exact hit can only be this one.
    const auto next = std::lower_bound(fixes.begin(), fixes.end(), msecs,
                                       [](const TrackFix &fix, qint64 t) { return fix.msecs < t; });
    if (next != fixes.end() && next->msecs == msecs)
        return at(*next, 0);
    if (next == fixes.begin()) {
        const qint64 distance = span(msecs, next->msecs);
        if (distance <= m_maxGapMs)
            return at(*next, distance);
        return {std::nullopt, distance, false, tooFar};
    }
    // There is a fix before this one, as the case of the first fix has returned above.
    const TrackFix &before = *(next - 1);
    if (next == fixes.end()) {
        const qint64 distance = span(before.msecs, msecs);
        if (distance <= m_maxGapMs)
            return at(before, distance);
        return {std::nullopt, distance, false, tooFar};
    }
    const TrackFix &after = *next;
    // From here the instant lies strictly between the two fixes, so the gap is never zero when it
    // divides below.
    const qint64 nearest = std::min(span(before.msecs, msecs), span(msecs, after.msecs));
    const qint64 gap = span(before.msecs, after.msecs);
    // Inside a long gap even a close fix is not taken, unlike at the ends of the track. With 30
    // minutes allowed and fixes at 10:00 and 11:00, 10:10 is refused as lying in a gap; with fixes
    // at 10:00 and 12:00, 11:00 is an hour from both and gets the other reason.
    if (gap > m_maxGapMs) {
        if (nearest > m_maxGapMs)
            return {std::nullopt, nearest, false, tooFar};
        return {std::nullopt, nearest, false,
                tr("in a gap of %1 in the track (more than %2)")
                    .arg(durationText(gap), durationText(m_maxGapMs))};
    }
    // Between its two fixes and nowhere else.
    const double f = std::clamp(double(span(before.msecs, msecs)) / double(gap), 0.0, 1.0);
    // One known altitude is not enough to interpolate, so the result then has none. Fixes at 10:00
    // and 10:20 with 100 and 140 metres give f = 0.25 and 110 metres at 10:05.
    std::optional<double> altitude;
    if (before.hasAltitude() && after.hasAltitude())
        altitude = before.altitude + (after.altitude - before.altitude) * f;
    const GpsLocation position(before.latitude + (after.latitude - before.latitude) * f,
                               lerpLongitude(before.longitude, after.longitude, f), altitude);
    return {position, nearest, true, {}};
}

std::optional<TrackMatcher::Nearest> TrackMatcher::nearestTime(double latitude,
                                                               double longitude) const
{
    const std::vector<TrackFix> &fixes = m_track.timedFixes();
    if (fixes.empty())
        return std::nullopt;
    // Each piece is measured in a plane tangent at the place: fine at the scale
    // of a pin dropped beside a track.
    const double scale = std::cos(radians(latitude));
    // Offsets from the place in degrees of latitude, east first. A degree of longitude shrinks
    // with the cosine of the latitude: at 60 degrees it counts half.
    const auto planar = [&](const TrackFix &fix) {
        double dLon = fix.longitude - longitude;
        if (dLon > 180)
            dLon -= 360;
        else if (dLon < -180)
            dLon += 360;
        return std::pair{dLon * scale, fix.latitude - latitude};
    };
    // The first fix is the one to beat. Only a strictly smaller distance replaces the best, so of
    // equally near points the earlier stays.
    Nearest best{fixes.front().msecs,
                 distanceMetres(latitude, longitude, fixes.front().latitude,
                                fixes.front().longitude)};
    for (size_t i = 0; i < fixes.size(); ++i) {
        const auto [ax, ay] = planar(fixes[i]);
        // Starts as the fix alone, which is what counts for the last fix and before a gap that is
        // too long.
        double f = 0;
        double bx = ax;
        double by = ay;
        if (i + 1 < fixes.size() && span(fixes[i].msecs, fixes[i + 1].msecs) <= m_maxGapMs) {
            const auto [nx, ny] = planar(fixes[i + 1]);
            const double dx = nx - ax;
            const double dy = ny - ay;
            // The squared length, zero when both fixes share a position. For a piece from (-1, 1)
            // to (3, 1) it is 16, f is 4 / 16 = 0.25 and the foot is (0, 1).
            const double length = dx * dx + dy * dy;
            // The foot of the perpendicular from the place (the origin).
            f = length > 0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0.0;
            bx = ax + dx * f;
            by = ay + dy * f;
        }
        // From degrees to metres: one degree of arc is about 111195 metres.
        const double metres = std::hypot(bx, by) * radians(1) * earthRadius;
        if (metres < best.metres) {
            // f is 0 unless the next fix lies within the max gap.
            const qint64 length = f > 0 ? span(fixes[i].msecs, fixes[i + 1].msecs) : 0;
            // The instant moves along the piece in proportion: a quarter of the way through 60
            // seconds adds 15000 ms.
            best = {fixes[i].msecs + qint64(std::llround(double(length) * f)), metres};
        }
    }
    return best;
}

// Rounds down and drops the sign. Seconds are shown only below ten minutes, and days begin at 48
// hours: 90 s gives "1 min 30 s", 630 s "10 min", 71 hours "2 days".
QString TrackMatcher::durationText(qint64 ms)
{
    const qint64 seconds = std::llabs(ms) / 1000;
    if (seconds < 60)
        return tr("%1 s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return seconds % 60 == 0 || minutes >= 10
            ? tr("%1 min").arg(minutes)
            : tr("%1 min %2 s").arg(minutes).arg(seconds % 60);
    const qint64 hours = minutes / 60;
    if (hours < 48)
        return minutes % 60 == 0 ? tr("%1 h").arg(hours)
                                 : tr("%1 h %2 min").arg(hours).arg(minutes % 60);
    return tr("%1 days").arg(hours / 24);
}

// The haversine formula. Longitudes need no wrapping here, since the squared sine of half the
// difference is the same for 358 degrees as for 2.
double TrackMatcher::distanceMetres(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2)
            * std::sin(dLon / 2);
    // Rounding can push the root just over 1, where asin would give NaN.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace tarvik
