/*
 * Applies one bucket's position to many files as a single coroutine: it claims the change slot,
 * previews, asks, writes the batch and then reports. The claim is a local, so it lives through the
 * awaits until the coroutine ends. This object may be deleted while the coroutine is suspended, so
 * the guard pointer is checked after each await before members are used again.
 */
#include "screens/location_assignment_flow.h"

#include "screens/date_assignment_flow.h"
#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_scope.h"

#include <QPointer>

namespace tarvik {

LocationAssignmentFlow::LocationAssignmentFlow(HomeState &state, UserPrompts &prompts,
                                               QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

QCoro::Task<> LocationAssignmentFlow::run(LocationBucket bucket, QStringList paths)
{
    QPointer<LocationAssignmentFlow> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Apply Location"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    const QList<FileItem> files = m_state.filesAt(paths);
    if (files.isEmpty())
        co_return;

    QCoro::Task<QList<LocationSyncPreview>> previewing = m_locations.previewBatch(files);
    const QList<LocationSyncPreview> previews = co_await previewing;
    if (!self)
        co_return;
    QCoro::Task<bool> asking = m_prompts.confirmLocationAssignment(bucket, previews);
    const bool apply = co_await asking;
    if (!self || !apply)
        co_return;

    // Declared outside the block so that the outcomes outlive the journal step, which closes
    // before failures are reported and previews reload.
    QList<LocationSyncResult> results;
    {
        // The whole batch is one step to undo.
        const JournalStepScope step(JournalStepScope::filesName(
            QStringLiteral("Apply Location to"), int(files.size())));
        QCoro::Task<QList<LocationSyncResult>> applying =
            m_locations.applyBatch(step.handle(), files, bucket);
        results = co_await applying;
    }
    if (!self)
        co_return;

    // The count covers all failures but the text keeps only the first. If the second and third of
    // three files fail, failures ends at 2 and firstError is the second file's.
    int failures = 0;
    QString firstError;
    for (const LocationSyncResult &result : results) {
        if (result.success())
            continue;
        if (failures == 0)
            firstError = result.error().value_or(QString());
        ++failures;
    }
    if (failures > 0)
        m_prompts.notify(DateAssignmentFlow::failureText(failures, firstError),
                         UserPrompts::Notice::BatchSummary);

    // Reached even when files failed. With nothing in the detail panel, an empty path is passed.
    const std::optional<FileItem> shown = m_state.detailFile();
    m_state.raisePreviewRevision(shown ? shown->path() : QString());
    Q_EMIT applied();
}

} // namespace tarvik
