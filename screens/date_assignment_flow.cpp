#include "screens/date_assignment_flow.h"

#include "views/batch_progress_dialog.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/dialog_answer.h"
#include "views/notification_bar.h"

#include <QPointer>
#include <QSet>


namespace {

QString progressLabel(const DateBucket &bucket, qsizetype files)
{
    return QStringLiteral("Applying %1 to %2…")
        .arg(bucket.label(), DateAssignmentConfirmDialog::fileCount(files));
}

} // namespace

DateAssignmentFlow::DateAssignmentFlow(DateFlowHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{
}

QString DateAssignmentFlow::failureText(int failures, const QString &firstMessage)
{
    return QString::number(failures) + (failures == 1 ? QStringLiteral(" error: ")
                                                      : QStringLiteral(" errors: "))
        + firstMessage;
}

QCoro::Task<bool> DateAssignmentFlow::confirm(QList<DateSyncPreview> previews)
{
    if (m_asker) {
        QCoro::Task<bool> asked = m_asker(std::move(previews));
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<DateAssignmentConfirmDialog> dialog =
        new DateAssignmentConfirmDialog(previews, m_host.dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<> DateAssignmentFlow::run(DateBucket bucket, QStringList paths,
                                      std::optional<QDateTime> timestamp)
{
    QPointer<DateAssignmentFlow> self(this);
    const QSet<QString> wanted(paths.begin(), paths.end());
    // Named: GCC 12 mishandles a temporary as the range of a loop in a coroutine.
    const QList<FileItem> listed = m_host.files();
    QList<FileItem> files;
    for (const FileItem &item : listed)
        if (wanted.contains(item.path()))
            files.append(item);
    if (files.isEmpty())
        co_return;

    const QList<DateSyncPreview> previews = m_dates.previewBatch(files, bucket);
    const bool apply = co_await confirm(previews);
    if (!self || !apply)
        co_return;

    QList<FileItem> applicable;
    for (qsizetype i = 0; i < files.size(); ++i)
        if (!previews[i].hasConflict())
            applicable.append(files[i]);

    // Owned by the window it shows over, so it goes if that window goes first.
    QPointer<BatchProgressDialog> progress;
    if (applicable.size() > BatchProgressDialog::threshold)
        progress = new BatchProgressDialog(progressLabel(bucket, applicable.size()),
                                           int(applicable.size()), m_host.dialogParent);

    // One file at a time, each awaited, so the window keeps painting between them.
    QList<DateSyncResult> results;
    for (const FileItem &file : std::as_const(applicable)) {
        results.append(co_await m_dates.applyDate(file, bucket, timestamp));
        if (!self) {
            delete progress;
            co_return;
        }
        if (progress)
            progress->setValue(int(results.size()));
    }
    delete progress;

    int failures = 0;
    QString firstError;
    QStringList renamed;
    for (const DateSyncResult &result : std::as_const(results)) {
        if (result.success()) {
            renamed.append(result.path());
            continue;
        }
        if (failures == 0)
            firstError = result.error().value_or(QString());
        ++failures;
    }
    if (failures > 0)
        m_host.notify(failureText(failures, firstError), NotificationBar::batchMs);

    QCoro::Task<> relisting = m_host.relist(QPointer<QObject>(this), renamed);
    co_await relisting;
}
