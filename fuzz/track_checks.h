#pragma once

// What every track a reader gives must hold, whatever the file was: each fix a
// finite position on the globe (and not the logger's 0, 0), a finite altitude or
// none, the timed fixes in strictly increasing time and the untimed ones without
// one. A failed read gives no fixes at all.
#include "models/track_read_result.h"

#include <cmath>
#include <cstdlib>

namespace fuzz_checks {

inline bool onGlobe(const tarvik::TrackFix &fix)
{
    return std::isfinite(fix.latitude) && std::isfinite(fix.longitude)
        && std::fabs(fix.latitude) <= 90 && std::fabs(fix.longitude) <= 180
        && !(fix.latitude == 0 && fix.longitude == 0)
        && (std::isnan(fix.altitude) || std::isfinite(fix.altitude));
}

inline void checkTrack(const tarvik::Track &track)
{
    const auto &timed = track.timedFixes();
    for (size_t i = 0; i < timed.size(); ++i) {
        if (!onGlobe(timed[i]) || !timed[i].hasTime())
            std::abort();
        if (i > 0 && !(timed[i - 1].msecs < timed[i].msecs))
            std::abort();
    }
    for (const tarvik::TrackFix &fix : track.untimedFixes()) {
        if (!onGlobe(fix) || fix.hasTime())
            std::abort();
    }
    const tarvik::Track::Dropped &dropped = track.dropped();
    if (dropped.duplicates < 0 || dropped.offGlobe < 0 || dropped.unreadable < 0)
        std::abort();
    (void)track.summary();
}

inline void checkResult(const tarvik::TrackReadResult &result)
{
    if (result.ok()) {
        checkTrack(*result.track);
    } else if (result.error.isEmpty()) {
        std::abort(); // a failure always says why
    }
}

} // namespace fuzz_checks
