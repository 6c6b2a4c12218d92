#include "screens/bulk_exif_flow.h"

#include "views/batch_progress_dialog.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/notification_bar.h"

#include <QPointer>
#include <QSet>

namespace {

QString progressLabel(qsizetype images)
{
    return QStringLiteral("Applying EXIF dates to %1…")
        .arg(DateAssignmentConfirmDialog::fileCount(images));
}

} // namespace

BulkExifFlow::BulkExifFlow(DateFlowHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{
}

QCoro::Task<> BulkExifFlow::run()
{
    const QStringList selected = m_host.selectedPaths();
    const QSet<QString> wanted(selected.begin(), selected.end());
    // Named: GCC 12 mishandles a temporary as the range of a loop in a coroutine.
    const QList<FileItem> listed = m_host.files();
    QList<FileItem> images;
    for (const FileItem &item : listed)
        if (wanted.contains(item.path()) && !item.isDirectory() && item.isImage())
            images.append(item);
    if (images.isEmpty())
        co_return;

    QPointer<BulkExifFlow> self(this);
    QPointer<BatchProgressDialog> progress;
    if (images.size() > BatchProgressDialog::threshold)
        progress = new BatchProgressDialog(progressLabel(images.size()), int(images.size()),
                                           m_host.dialogParent);

    // The service is handed one image at a time so the progress can follow it; the
    // one service (and its EXIF reader) serves the whole run.
    int applied = 0;
    int skipped = 0;
    int errors = 0;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QList<FileItem> one{images[i]};
        const BulkExifDateSummary done = co_await m_bulk.apply(one);
        if (!self) {
            delete progress;
            co_return;
        }
        applied += done.applied();
        skipped += done.skipped();
        errors += done.errors();
        if (progress)
            progress->setValue(int(i + 1));
    }
    delete progress;

    const BulkExifDateSummary summary(int(images.size()), applied, skipped, errors);
    m_host.notify(summary.message(), NotificationBar::batchMs);

    QCoro::Task<> relisting = m_host.relist(QPointer<QObject>(this));
    co_await relisting;
}
