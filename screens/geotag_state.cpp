/*
 * Holds the data behind the geotag preview and plans it anew when a choice changes. The loading
 * reads the track first and the photos second, then replan combines both with the options into
 * m_plan, from which the rows, counts, labels and pins are derived on request. Setters compare
 * before they store, so an unchanged value causes neither planning nor a signal. Dragging a pin
 * ends in the same path: it becomes a camera offset and goes through setOffset.
 */
#include "screens/geotag_state.h"

#include "screens/reason_text.h"
#include "services/operations/geotag_planner.h"
#include "services/operations/track_file_reader.h"
#include "services/operations/track_matcher.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

namespace tarvik {

namespace {

// Keeps one fix in every step. With 8 fixes and maxPoints 4 the step is 8 / 4 + 1 = 3, giving
// indexes 0, 3 and 6, and the last fix, 7, is added after them. With fewer fixes than maxPoints
// the step is 1 and all stay. A maxPoints of zero or less counts as 1, which avoids a division by
// zero.
template <typename Pick>
std::vector<GpsLocation> thinned(const std::vector<TrackFix> &fixes, int maxPoints, Pick pick)
{
    std::vector<GpsLocation> points;
    const size_t step = std::max<size_t>(1, fixes.size() / size_t(std::max(1, maxPoints)) + 1);
    for (size_t i = 0; i < fixes.size(); i += step)
        points.push_back(pick(fixes[i]));
    if (!fixes.empty() && (fixes.size() - 1) % step != 0)
        points.push_back(pick(fixes.back())); // the line ends where the track does
    return points;
}

} // namespace

GeotagState::GeotagState(QList<FileItem> files, QStringList trackPaths, QObject *parent)
    : QObject(parent), m_files(std::move(files)), m_trackPaths(std::move(trackPaths))
{
}

QCoro::Task<bool> GeotagState::load()
{
    QPointer<GeotagState> self(this);
    m_loading = true;
    Q_EMIT changed();
    QCoro::Task<TrackReadResult> reading = TrackFileReader::read(m_trackPaths);
    const TrackReadResult read = co_await reading;
    if (!self)
        co_return false;
    // A failed track ends the loading before the photos are read. The plan stays empty, so
    // canApply remains false and summary shows the error.
    if (!read.ok()) {
        m_error = ReasonText::shown(read.error);
        m_loading = false;
        Q_EMIT changed();
        co_return false;
    }
    m_track = *read.track;
    QCoro::Task<QList<GeotagPhoto>> photosReading = GeotagPlanner::readPhotos(m_files);
    const QList<GeotagPhoto> photos = co_await photosReading;
    if (!self)
        co_return false;
    m_photos = photos;
    // Cleared before replan, because replan emits changed and its listeners would otherwise still
    // find the state loading.
    m_loading = false;
    replan();
    co_return true;
}

void GeotagState::setOffset(qint64 seconds)
{
    if (m_options.offsetSeconds == seconds)
        return;
    m_options.offsetSeconds = seconds;
    replan();
}

void GeotagState::setMaxGapMinutes(int minutes)
{
    // Widened to 64 bits before multiplying: 30 minutes give 1,800,000 ms, but from 35,792 minutes
    // on the product would overflow a 32-bit int. Negative minutes count as 0.
    const qint64 ms = qint64(std::max(0, minutes)) * 60 * 1000;
    if (m_options.maxGapMs == ms)
        return;
    m_options.maxGapMs = ms;
    replan();
}

void GeotagState::setZone(const ZoneChoice &zone)
{
    if (m_options.zone == zone)
        return;
    m_options.zone = zone;
    replan();
}

void GeotagState::setReplace(bool replace)
{
    if (m_options.replace == replace)
        return;
    m_options.replace = replace;
    replan();
}

void GeotagState::replan()
{
    // The plan must keep the order of m_photos: the table and pinOf use a row as an index into the
    // plan, while dropPin uses the same number for the photos. The selected row is also kept as a
    // number across a new plan.
    m_plan = GeotagPlanner::plan(m_photos, m_track, m_options);
    Q_EMIT changed();
}

QList<GeotagState::Row> GeotagState::rows() const
{
    QList<Row> rows;
    for (const GeotagRow &row : m_plan) {
        Row shown;
        shown.name = row.photo.file.name();
        shown.captureTime = row.photo.capture ? row.photo.capture->displayText() : tr("No date");
        shown.places = row.places();
        // A placed row shows its new position, a kept one the position the photo already has, and
        // the rest the planner's reason. The outcome keep must therefore come with an existing
        // position, which is read here without a test.
        if (row.places())
            shown.position = row.match.position->label();
        else if (row.outcome == GeotagRow::Outcome::keep)
            shown.position = tr("Keeps %1").arg(row.photo.existing->label());
        else
            shown.position = tr("Left alone: %1").arg(row.reason);
        if (row.match.toNearestFixMs)
            shown.nearestFix = TrackMatcher::durationText(*row.match.toNearestFixMs);
        rows.append(shown);
    }
    return rows;
}

int GeotagState::placeCount() const
{
    int count = 0;
    for (const GeotagRow &row : m_plan)
        count += row.places() ? 1 : 0;
    return count;
}

QString GeotagState::applyLabel() const
{
    return tr("Place %n photo(s)", nullptr, placeCount());
}

QString GeotagState::summary() const
{
    if (m_loading)
        return tr("Reading the track and the photos…");
    if (!m_error.isEmpty())
        return m_error;
    int kept = 0;
    int alone = 0;
    for (const GeotagRow &row : m_plan) {
        kept += row.outcome == GeotagRow::Outcome::keep ? 1 : 0;
        alone += row.outcome == GeotagRow::Outcome::leaveAlone ? 1 : 0;
    }
    // The plural follows the size of the whole plan, while %1 takes the number placed: 5 placed
    // rows among 8 give "5 of 8 photos".
    QString text = tr("%1 of %n photo(s) will be placed", nullptr, int(m_plan.size()))
                       .arg(placeCount());
    if (kept > 0)
        text += tr(", %n keep(s) its position", nullptr, kept);
    if (alone > 0)
        text += tr(", %n left alone", nullptr, alone);
    return text + QStringLiteral(". ") + tr("Track: %1").arg(trackText(m_track));
}

// The track's own summary is the command line's English one; the same facts
// in the catalogue's words.
QString GeotagState::trackText(const Track &track)
{
    const std::vector<TrackFix> &timed = track.timedFixes();
    QString text = tr("%n fix(es)", nullptr, int(timed.size()));
    if (!timed.empty()) {
        // The ends of the list serve as the earliest and latest time, which relies on the timed
        // fixes being sorted.
        const QDateTime first = QDateTime::fromMSecsSinceEpoch(timed.front().msecs, Qt::UTC);
        const QDateTime last = QDateTime::fromMSecsSinceEpoch(timed.back().msecs, Qt::UTC);
        // The second date is left out when both ends fall on the same UTC day, as in "from
        // 2024-05-01 08:00:00 to 17:30:00 UTC".
        text += tr(" from %1 to %2 UTC")
                    .arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         last.toString(first.date() == last.date()
                                           ? QStringLiteral("HH:mm:ss")
                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QStringList notes;
    if (!track.untimedFixes().empty())
        notes << tr("%n without a time", nullptr, int(track.untimedFixes().size()));
    const Track::Dropped &dropped = track.dropped();
    if (dropped.duplicates > 0)
        notes << tr("%n duplicate(s) dropped", nullptr, int(dropped.duplicates));
    if (dropped.offGlobe > 0)
        notes << tr("%n off the globe dropped", nullptr, int(dropped.offGlobe));
    if (dropped.unreadable > 0)
        notes << tr("%n unreadable skipped", nullptr, int(dropped.unreadable));
    if (dropped.outOfYears > 0)
        notes << tr("%n dated outside 1900–2200 dropped", nullptr, int(dropped.outOfYears));
    for (const QString &where : track.cutShort())
        notes << tr("cut short: %1, the fixes before kept").arg(where);
    if (!notes.isEmpty())
        text += QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

void GeotagState::selectRow(int row)
{
    // A row outside the plan clears the selection: with 3 rows, both 3 and -5 become -1.
    const int chosen = row >= 0 && row < m_plan.size() ? row : -1;
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    Q_EMIT selectionChanged(m_selected);
}

std::optional<GpsLocation> GeotagState::pinOf(int row) const
{
    if (row < 0 || row >= m_plan.size())
        return std::nullopt;
    const GeotagRow &planned = m_plan[row];
    if (planned.places())
        return planned.match.position;
    if (planned.outcome == GeotagRow::Outcome::keep)
        return planned.photo.existing;
    // A row left alone has no pin.
    return std::nullopt;
}

std::vector<GpsLocation> GeotagState::trackLine(int maxPoints) const
{
    return thinned(m_track.timedFixes(), maxPoints,
                   [](const TrackFix &fix) { return fix.location(); });
}

std::vector<GpsLocation> GeotagState::untimedPoints(int maxPoints) const
{
    return thinned(m_track.untimedFixes(), maxPoints,
                   [](const TrackFix &fix) { return fix.location(); });
}

bool GeotagState::dropPin(int row, const GpsLocation &where)
{
    if (row < 0 || row >= m_photos.size())
        return false;
    // The drop point is turned into a time on the track, using the current maximum gap, and that
    // time into the offset for this photo. If either step finds nothing, the options stay as they
    // were.
    const std::optional<TrackMatcher::Nearest> nearest =
        TrackMatcher(m_track, m_options.maxGapMs).nearestTime(where.latitude(), where.longitude());
    if (!nearest)
        return false;
    const std::optional<qint64> offset =
        GeotagPlanner::offsetFor(m_photos[row], nearest->msecs, m_options);
    if (!offset)
        return false;
    // The offset applies to the whole batch, so dragging one pin plans every photo again. If it
    // equals the current offset, nothing is replanned and the result is still true.
    setOffset(*offset);
    return true;
}

} // namespace tarvik
