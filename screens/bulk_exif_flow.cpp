#include "screens/bulk_exif_flow.h"

#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/writes/journal_step_scope.h"

#include <QPointer>
#include <QSet>

namespace tarvik {

BulkExifFlow::BulkExifFlow(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts)
{
}

QCoro::Task<> BulkExifFlow::run()
{
    const QStringList selected = m_state.selectedPaths();
    const QSet<QString> wanted(selected.begin(), selected.end());
    // Named: GCC 12 mishandles a temporary as the range of a loop in a coroutine.
    const QList<FileItem> listed = m_state.files();
    QList<FileItem> images;
    for (const FileItem &item : listed)
        if (wanted.contains(item.path()) && !item.isDirectory() && item.isImage())
            images.append(item);
    if (images.isEmpty())
        co_return;

    QPointer<BulkExifFlow> self(this);
    const ChangeSlot::ClaimHandle claim = m_state.changeSlot().claim(tr("Apply EXIF Dates"));
    if (!claim) {
        m_prompts.notify(m_state.changeSlot().busyText(), UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    std::unique_ptr<BatchProgress> progress = m_prompts.exifProgress(int(images.size()));

    // The service is handed one image at a time so the progress can follow it; the
    // one service (and its EXIF reader) serves the whole run.
    const JournalStepScope step(JournalStepScope::filesName(QStringLiteral("Apply EXIF Dates to"),
                                                            int(images.size())));
    int applied = 0;
    int skipped = 0;
    int errors = 0;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QList<FileItem> one{images[i]};
        const BulkExifDateSummary done = co_await m_bulk.apply(step.handle(), one);
        if (!self)
            co_return;
        applied += done.applied();
        skipped += done.skipped();
        errors += done.errors();
        if (progress)
            progress->setDone(int(i + 1));
    }
    progress.reset();

    const BulkExifDateSummary summary(int(images.size()), applied, skipped, errors);
    m_prompts.notify(summary.message(), UserPrompts::Notice::BatchSummary);

    QCoro::Task<> relisting = m_state.relist();
    co_await relisting;
}

} // namespace tarvik
