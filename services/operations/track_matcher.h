#pragma once

#include "models/track.h"
#include "models/track_match.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace tarvik {

// Finds where a track was at an instant. Between two fixes no more than `maxGap`
// apart the position is interpolated linearly (latitude, longitude and, when
// both have one, altitude); within `maxGap` before the first or after the last
// fix that fix is taken; anywhere else there is no position, and the reason says
// why. Instants compare as UTC, so a track and photos of different zones agree.
class TrackMatcher
{
    Q_DECLARE_TR_FUNCTIONS(TrackMatcher)
public:
    static constexpr qint64 defaultMaxGapMs = 30 * 60 * 1000;

    // The track must outlive the matcher.
    explicit TrackMatcher(const Track &track, qint64 maxGapMs = defaultMaxGapMs);

    TrackMatch match(qint64 msecs) const;

    // Where on the track a place lies: the instant of the point of the track
    // nearest to it (along the lines between fixes no more than `maxGap` apart)
    // and its distance in metres. Nothing for a track without timed fixes.
    struct Nearest
    {
        qint64 msecs = 0;
        double metres = 0;
    };
    std::optional<Nearest> nearestTime(double latitude, double longitude) const;

    // "30 min", "1 h 5 min", "45 s": a span as the reasons and the preview say it.
    static QString durationText(qint64 ms);
    // Great-circle distance in metres.
    static double distanceMetres(double lat1, double lon1, double lat2, double lon2);

private:
    const Track &m_track;
    qint64 m_maxGapMs;
};

} // namespace tarvik
