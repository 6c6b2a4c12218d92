#include "screens/file_date_copy_flow.h"

#include "services/preferences_service.h"
#include "views/dialog_answer.h"
#include "views/file_date_copy_confirm_dialog.h"
#include "views/notification_bar.h"

#include <QPointer>

namespace {

QString failureText(const QString &error)
{
    return QStringLiteral("Error copying dates: ") + error;
}

} // namespace

FileDateCopyFlow::FileDateCopyFlow(DateFlowHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{
}

QCoro::Task<bool> FileDateCopyFlow::confirm(FileDateCopyPlan plan)
{
    if (m_asker) {
        QCoro::Task<bool> asked = m_asker(std::move(plan));
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<FileDateCopyConfirmDialog> dialog = new FileDateCopyConfirmDialog(
        plan, FileDateCopyService::formatOffset(plan.offsetSeconds()), m_host.dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<> FileDateCopyFlow::run(QString sourcePath, QString targetPath)
{
    if (!preferencesService().fileDateDragEnabled())
        co_return;
    // The list refuses a file dropped onto itself; a caller that does not is
    // refused here, since the copy would only shift the file's own dates.
    if (sourcePath == targetPath)
        co_return;
    const QList<FileItem> listed = m_host.files();
    const std::optional<FileDateCopyPlan> plan =
        FileDateCopyService::plan(listed, sourcePath, targetPath);
    if (!plan)
        co_return;

    QPointer<FileDateCopyFlow> self(this);
    if (preferencesService().fileDateDragConfirm()) {
        const bool apply = co_await confirm(*plan);
        if (!self || !apply)
            co_return;
    }

    const FileDateCopyResult result = co_await m_copy.apply(*plan);
    if (!self)
        co_return;
    if (!result.success())
        m_host.notify(failureText(result.error().value_or(QString())), NotificationBar::batchMs);

    QCoro::Task<> relisting = m_host.relist(QPointer<QObject>(this), {result.targetPath()});
    co_await relisting;
}
