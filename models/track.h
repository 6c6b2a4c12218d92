#pragma once

#include "models/track_fix.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarvik {

// The fixes of one or more track logs, ready to match: the timed ones sorted by
// time with one fix per instant, and those without a time apart, to be drawn.
// What was dropped on the way is counted so that it can be said.
class Track
{
public:
    // The instants a fix may have: 1900-01-01 up to the end of 2200, UTC. Far
    // outside them is a broken or hostile log, and spans between such times
    // overflow any arithmetic on milliseconds.
    static constexpr qint64 earliestMs = -2208988800000;  // 1900-01-01T00:00:00Z
    static constexpr qint64 latestMs = 7289654399999;     // 2200-12-31T23:59:59.999Z

    struct Dropped
    {
        qsizetype duplicates = 0; // a second fix at the same instant
        qsizetype offGlobe = 0;   // not a position on Earth
        qsizetype unreadable = 0; // a fix or line the reader could not make sense of
        qsizetype outOfYears = 0; // a time before 1900 or after 2200: no logger's
    };

    Track() = default;
    Track(std::vector<TrackFix> timed, std::vector<TrackFix> untimed, Dropped dropped,
          QStringList cutShort = {})
        : m_timed(std::move(timed)), m_untimed(std::move(untimed)), m_dropped(dropped),
          m_cutShort(std::move(cutShort))
    {
    }

    const std::vector<TrackFix> &timedFixes() const { return m_timed; }
    const std::vector<TrackFix> &untimedFixes() const { return m_untimed; }
    const Dropped &dropped() const { return m_dropped; }
    // Where logs that end early (a logger that died) broke off, such as
    // "walk.gpx at line 55": their fixes up to there are in the track.
    const QStringList &cutShort() const { return m_cutShort; }
    bool isEmpty() const { return m_timed.empty() && m_untimed.empty(); }

    // "1234 fixes from 2019-07-04 08:00 to 17:30 UTC" and what was dropped.
    QString summary() const;

private:
    std::vector<TrackFix> m_timed;
    std::vector<TrackFix> m_untimed;
    Dropped m_dropped;
    QStringList m_cutShort;
};

} // namespace tarvik
