#pragma once

#include "models/track.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace tarvik {

// Collects the fixes the readers find and makes a Track of them: positions off
// the globe are dropped, the timed fixes sorted and a second fix at an instant
// dropped, fixes without a time kept apart for drawing.
class TrackBuilder
{
public:
    void add(const TrackFix &fix);
    void addUnreadable() { ++m_dropped.unreadable; }
    // The log ends early at `where`; what was read before stays.
    void noteCutShort(const QString &where) { m_cutShort << where; }
    // Names the file of the places noted so far ("walk.gpx at line 55").
    void nameCutShort(const QString &fileName)
    {
        for (QString &where : m_cutShort)
            where = fileName + QStringLiteral(" at ") + where;
    }
    // Every fix of a track read before (several files make one track).
    void add(const Track &track);

    qsizetype count() const { return qsizetype(m_timed.size() + m_untimed.size()); }
    Track finish();

    // An ISO 8601 date-time as track logs write it ("2019-07-04T10:00:00Z", with
    // fractions or an offset). Logs record UTC; a time without a zone is read so.
    static std::optional<qint64> parseTime(QStringView text);

private:
    std::vector<TrackFix> m_timed;
    std::vector<TrackFix> m_untimed;
    Track::Dropped m_dropped;
    QStringList m_cutShort;
};

} // namespace tarvik
