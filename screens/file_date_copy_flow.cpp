/*
 * Copies dates from one listed file to another when the preference for it is on. run plans the
 * copy from the current listing, claims the change slot, asks the user if the preferences want
 * that, applies the plan inside a journal step and lists the folder again with the target
 * selected. An early return before apply leaves the files untouched.
 */
#include "screens/file_date_copy_flow.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/platform/preferences_service.h"
#include "services/writes/journal_step_scope.h"

#include <QPointer>
#include <QFileInfo>

namespace tarvik {

namespace {

QString failureText(const QString &error)
{
    return FileDateCopyFlow::tr("Error copying dates: %1").arg(error);
}

} // namespace

FileDateCopyFlow::FileDateCopyFlow(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

QCoro::Task<> FileDateCopyFlow::run(QString sourcePath, QString targetPath)
{
    if (!preferencesService().fileDateDragEnabled())
        co_return;
    // The list refuses a file dropped onto itself; a caller that does not is
    // refused here, since the copy would only shift the file's own dates.
    if (sourcePath == targetPath)
        co_return;
    const QList<FileItem> listed = m_state.files();
    const std::optional<FileDateCopyPlan> plan =
        FileDateCopyService::plan(listed, sourcePath, targetPath);
    // No plan came out of the two paths, and the run ends without a message.
    if (!plan)
        co_return;

    QPointer<FileDateCopyFlow> self(this);
    // Claimed before the question, so the slot is already held while the dialog is open.
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Copy Dates"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    // When the preferences skip the confirmation, this default zone goes to apply as it is.
    ZoneChoice zone;
    if (preferencesService().fileDateDragConfirm()) {
        QCoro::Task<bool> asking = m_prompts.confirmFileDateCopy(*plan, zone);
        const bool apply = co_await asking;
        if (!self || !apply)
            co_return;
    }

    const JournalStepScope step(QStringLiteral("Copy Dates to \u201C%1\u201D")
                                    .arg(QFileInfo(targetPath).fileName()));
    const FileDateCopyResult result = co_await m_copy.apply(step.handle(), *plan, zone);
    if (!self)
        co_return;
    if (!result.success())
        m_prompts.notify(failureText(result.error().value_or(QString())),
                         UserPrompts::Notice::BatchSummary);

    // This runs after a failure too, so the list shows whatever reached the disk.
    const QStringList target{result.targetPath()};
    QCoro::Task<> relisting = m_state.relist(target);
    co_await relisting;
}

} // namespace tarvik
