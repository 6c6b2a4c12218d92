/*
 * Puts a track into one line of text: how many timed fixes it has, the span they cover, then in
 * brackets what was left out or cut short. The span is read from the first and last timed fix, so
 * it holds only while that list is sorted by time.
 */
#include "models/track.h"

#include <QDateTime>
#include <QStringList>

namespace tarvik {

QString Track::summary() const
{
    QString text =
        QStringLiteral("%1 fix%2").arg(m_timed.size()).arg(m_timed.size() == 1 ? "" : "es");
    // A track with no timed fixes has no front or back to read, so it starts with "0 fixes" and
    // gives no span.
    if (!m_timed.empty()) {
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(m_timed.front().msecs, Qt::UTC);
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(m_timed.back().msecs, Qt::UTC);
        // The end's date is dropped when both fall on one UTC day, as in "from 2019-07-04 08:00:00
        // to 17:30:00 UTC".
        text += QStringLiteral(" from %1 to %2 UTC")
                    .arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         last.toString(first.date() == last.date()
                                           ? QStringLiteral("HH:mm:ss")
                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QStringList notes;
    if (!m_untimed.empty())
        notes << QStringLiteral("%1 without a time").arg(m_untimed.size());
    if (m_dropped.duplicates > 0)
        notes << QStringLiteral("%1 duplicate%2 dropped")
                     .arg(m_dropped.duplicates)
                     .arg(m_dropped.duplicates == 1 ? "" : "s");
    if (m_dropped.offGlobe > 0)
        notes << QStringLiteral("%1 off the globe dropped").arg(m_dropped.offGlobe);
    if (m_dropped.unreadable > 0)
        notes << QStringLiteral("%1 unreadable skipped").arg(m_dropped.unreadable);
    if (m_dropped.outOfYears > 0)
        notes << QStringLiteral("%1 dated outside 1900–2200 dropped").arg(m_dropped.outOfYears);
    for (const QString &where : m_cutShort)
        notes << QStringLiteral("cut short: %1, the fixes before kept").arg(where);
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

} // namespace tarvik
