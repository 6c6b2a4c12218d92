#include "screens/dialog_prompts.h"

#include "services/operations/file_date_copy_service.h"
#include "views/batch_progress_dialog.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/dialog_answer.h"
#include "views/file_date_copy_confirm_dialog.h"
#include "views/location_assignment_confirm_dialog.h"
#include "views/notification_bar.h"

namespace {

// Owned by the window it shows over, so it goes if that window goes first.
class DialogProgress : public BatchProgress
{
public:
    explicit DialogProgress(BatchProgressDialog *dialog) : m_dialog(dialog) {}
    ~DialogProgress() override { delete m_dialog; }
    void setDone(int files) override
    {
        if (m_dialog)
            m_dialog->setValue(files);
    }

private:
    QPointer<BatchProgressDialog> m_dialog;
};

} // namespace

DialogPrompts::DialogPrompts(QWidget *dialogParent, NotificationBar *bar)
    : m_dialogParent(dialogParent), m_bar(bar)
{
}

int DialogPrompts::durationMs(Notice notice)
{
    return notice == Notice::BatchSummary ? NotificationBar::batchMs
                                          : NotificationBar::singleFailureMs;
}

void DialogPrompts::notify(const QString &text, Notice notice)
{
    if (m_bar)
        m_bar->showMessage(text, durationMs(notice), notice != Notice::FailureNoClose);
}

// Neither coroutine touches `this` after its await: the screen may be gone by then.
QCoro::Task<bool> DialogPrompts::confirmDateAssignment(const QList<DateSyncPreview> &previews)
{
    if (m_dateAsker) {
        QCoro::Task<bool> asked = m_dateAsker(previews);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<DateAssignmentConfirmDialog> dialog =
        new DateAssignmentConfirmDialog(previews, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<bool> DialogPrompts::confirmFileDateCopy(const FileDateCopyPlan &plan)
{
    if (m_copyAsker) {
        QCoro::Task<bool> asked = m_copyAsker(plan);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<FileDateCopyConfirmDialog> dialog = new FileDateCopyConfirmDialog(
        plan, FileDateCopyService::formatOffset(plan.offsetSeconds()), m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

QCoro::Task<bool> DialogPrompts::confirmLocationAssignment(
    const LocationBucket &bucket, const QList<LocationSyncPreview> &previews)
{
    if (m_locationAsker) {
        QCoro::Task<bool> asked = m_locationAsker(bucket, previews);
        const bool answer = co_await asked;
        co_return answer;
    }
    QPointer<LocationAssignmentConfirmDialog> dialog =
        new LocationAssignmentConfirmDialog(bucket, previews, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool accepted = co_await DialogAnswer::ask(dialog);
    co_return accepted;
}

std::unique_ptr<BatchProgress> DialogPrompts::progress(const QString &label, int files)
{
    if (files <= BatchProgressDialog::threshold)
        return nullptr;
    return std::make_unique<DialogProgress>(
        new BatchProgressDialog(label, files, m_dialogParent));
}

std::unique_ptr<BatchProgress> DialogPrompts::dateProgress(const DateBucket &bucket, int files)
{
    return progress(DialogPrompts::tr("Applying %1 to %2…")
                        .arg(bucket.label(), DateAssignmentConfirmDialog::fileCount(files)),
                    files);
}

std::unique_ptr<BatchProgress> DialogPrompts::exifProgress(int files)
{
    return progress(DialogPrompts::tr("Applying EXIF dates to %1…")
                        .arg(DateAssignmentConfirmDialog::fileCount(files)),
                    files);
}
