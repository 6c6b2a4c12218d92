/*
 * Applies a date bucket to listed files as one coroutine that holds the change slot from its first
 * step to the end of the re-listing. It matches the paths to entries, builds previews with EXIF
 * dates, asks for confirmation, then writes the files without conflict one by one. Each wait on a
 * service or the dialog is followed by a check that the flow still exists, since members may not
 * be touched otherwise.
 */
#include "screens/date_assignment_flow.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_scope.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace tarvik {

DateAssignmentFlow::DateAssignmentFlow(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

QString DateAssignmentFlow::fileError(const QString &path, const QString &error)
{
    return QFileInfo(path).fileName() + QStringLiteral(": ") + error;
}

QString DateAssignmentFlow::failureText(int failures, const QString &firstMessage)
{
    return tr("%n error(s): %1", nullptr, failures).arg(firstMessage);
}

QCoro::Task<> DateAssignmentFlow::run(DateBucket bucket, QStringList paths,
                                      std::optional<QDateTime> timestamp)
{
    QPointer<DateAssignmentFlow> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Apply Date"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    // Looking the paths up in the listing gives files in listing order and drops paths that are no
    // longer listed.
    const QSet<QString> wanted(paths.begin(), paths.end());
    // Named: GCC 12 mishandles a temporary as the range of a loop in a coroutine.
    const QList<FileItem> listed = m_state.files();
    QList<FileItem> files;
    for (const FileItem &item : listed)
        if (wanted.contains(item.path()))
            files.append(item);
    if (files.isEmpty())
        co_return;

    // The dialog lists the EXIF dates a write replaces, so they are read first.
    QList<DateSyncPreview> previews = m_dates.previewBatch(files, bucket);
    for (DateSyncPreview &preview : previews) {
        // Files whose EXIF is not written have no date to replace, so they are not read.
        if (!ExifService::writesExif(preview.oldPath()))
            continue;
        QCoro::Task<std::optional<CaptureTime>> reading = m_exif.readCaptureTime(preview.oldPath());
        preview = preview.withExif(true, co_await reading);
        if (!self)
            co_return;
    }
    // The dialog fills this in by reference, and every write below uses it.
    ZoneChoice zone;
    QCoro::Task<bool> asking = m_prompts.confirmDateAssignment(previews, zone);
    const bool apply = co_await asking;
    if (!self || !apply)
        co_return;

    QList<FileItem> applicable;
    // Preview i belongs to file i, so both lists must keep the same order. With three files and a
    // conflict on the second, files 0 and 2 are applied, and the progress and the undo step count
    // 2.
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!previews[i].hasConflict())
            applicable.append(files[i]);

    std::unique_ptr<BatchProgress> progress =
        m_prompts.dateProgress(bucket, int(applicable.size()));

    // The whole batch is one step to undo.
    const JournalStepScope step(JournalStepScope::filesName(QStringLiteral("Apply Date to"),
                                                            int(applicable.size())));
    // One file at a time, each awaited, so the window keeps painting between them.
    QList<DateSyncResult> results;
    for (const FileItem &file : std::as_const(applicable)) {
        results.append(co_await m_dates.applyDate(step.handle(), file, bucket, timestamp, zone));
        if (!self)
            co_return;
        if (progress)
            progress->setDone(int(results.size()));
    }
    // The window closes before the notification and the re-listing.
    progress.reset();

    int failures = 0;
    QString firstError;
    QStringList renamed;
    for (const DateSyncResult &result : std::as_const(results)) {
        if (result.success()) {
            renamed.append(result.path());
            continue;
        }
        // Only the first message is kept: if two of five files fail, the text counts 2 and quotes
        // the earlier one.
        if (failures == 0)
            firstError = fileError(result.path(), result.error().value_or(QString()));
        ++failures;
    }
    if (failures > 0)
        m_prompts.notify(failureText(failures, firstError), UserPrompts::Notice::BatchSummary);

    // This runs after failures too, and the paths that succeeded are passed on for selection.
    QCoro::Task<> relisting = m_state.relist(renamed);
    co_await relisting;
}

} // namespace tarvik
