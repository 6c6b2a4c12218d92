/*
 * Takes the selected photos from the choice of track files through the preview dialog to the
 * written positions. GeotagState makes the plan, the change slot is claimed once the user has
 * applied it, and LocationService writes it group by group under one journal step. After each wait
 * that is followed by use of a member, the flow checks that it still exists.
 */
#include "screens/geotag_flow.h"

#include "screens/change_slot.h"
#include "screens/geotag_state.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/writes/atomic_file_group.h"
#include "services/writes/journal_step_scope.h"

#include <QPointer>

namespace tarvik {

GeotagFlow::GeotagFlow(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

// Parts with a zero count are left out, and the first error's text ends the line only when there
// are errors.
QString GeotagFlow::summaryText(int placed, int leftAlone, int errors, const QString &firstError)
{
    QString text = tr("Placed %n photo(s) from the track", nullptr, placed);
    if (leftAlone > 0)
        text += tr(", %n left alone", nullptr, leftAlone);
    if (errors > 0)
        text += tr(", %n error(s): ", nullptr, errors) + firstError;
    return text;
}

QCoro::Task<> GeotagFlow::run(QStringList paths)
{
    QPointer<GeotagFlow> self(this);
    const QList<FileItem> files = m_state.filesAt(paths);
    if (files.isEmpty())
        co_return;
    QCoro::Task<QStringList> choosing = m_prompts.chooseTrackFiles();
    const QStringList tracks = co_await choosing;
    if (!self || tracks.isEmpty())
        co_return;

    // The dialog opens at once and shows the reading; a year of history takes a while.
    GeotagState choice(files, tracks);
    QCoro::Task<bool> loading = choice.load();
    QCoro::Task<bool> asking = m_prompts.confirmGeotag(choice);
    const bool apply = co_await asking;
    // The choice lives in this coroutine's frame and the loading works on it, so the loading is
    // awaited even after a cancel, before the frame can go.
    co_await loading;
    if (!self || !apply || choice.isLoading() || !choice.canApply())
        co_return;
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Place from Track"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }

    // These two lists grow together: the photo at an index gets the position at the same index, so
    // the groups below must be cut from both at the same place.
    QList<FileItem> placing;
    QList<GpsLocation> positions;
    int leftAlone = 0;
    const QList<GeotagRow> plan = choice.plan();
    for (const GeotagRow &row : plan) {
        if (!row.places()) {
            ++leftAlone;
            continue;
        }
        placing.append(row.photo.file);
        positions.append(*row.match.position);
    }

    QList<LocationSyncResult> results;
    {
        // The whole batch is one step to undo.
        const JournalStepScope step(JournalStepScope::filesName(
            QStringLiteral("Place from Track"), int(placing.size())));
        const std::unique_ptr<BatchProgress> progress =
            m_prompts.geotagProgress(int(placing.size()));
        // A group at a time, so that the progress moves and each group shares one flush.
        for (qsizetype start = 0; start < placing.size(); start += AtomicFileGroup::maxFiles) {
            // The last group may be shorter, as mid stops at the end of the list: with groups of
            // 100, 250 photos would go as 100, 100 and 50.
            QCoro::Task<QList<LocationSyncResult>> applying = m_locations.applyPositions(
                step.handle(),
                placing.mid(start, AtomicFileGroup::maxFiles),
                positions.mid(start, AtomicFileGroup::maxFiles));
            results += co_await applying;
            if (!self)
                co_return;
            // Failed files count as done too, since there is a result for them as well.
            if (progress)
                progress->setDone(int(results.size()));
        }
    }

    int errors = 0;
    QString firstError;
    for (const LocationSyncResult &result : std::as_const(results)) {
        // The counter rises only for failures, and its old value is 0 only at the first, so later
        // errors are counted without replacing that text.
        if (!result.success() && errors++ == 0)
            firstError = result.error().value_or(QString());
    }
    m_prompts.notify(summaryText(int(results.size()) - errors, leftAlone, errors, firstError),
                     UserPrompts::Notice::BatchSummary);
    const std::optional<FileItem> shown = m_state.detailFile();
    m_state.raisePreviewRevision(shown ? shown->path() : QString());
    Q_EMIT applied();
}

} // namespace tarvik
