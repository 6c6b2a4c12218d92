// TEMPORARY STUB: stands in for the real applier until both branches meet. It
// changes no file: every item reports "<name>: not available" and nothing is
// handled, so the window's flow can be built and tested against the interface.
#include "services/ai_rename_applier.h"

QCoro::Task<AiRenameApplyOutcome> AiRenameApplier::apply(QList<AiRenameReviewItem> items,
                                                         AiRenameApplyOptions options,
                                                         Progress progress)
{
    Q_UNUSED(options);
    AiRenameApplyOutcome outcome;
    int done = 0;
    for (const AiRenameReviewItem &item : items) {
        outcome.errors.append(item.suggestion.originalName + QStringLiteral(": not available"));
        if (progress)
            progress(++done, int(items.size()));
    }
    co_return outcome;
}

bool AiRenameApplier::saveNarrative(const QString &folder, const QString &narrative)
{
    Q_UNUSED(folder);
    Q_UNUSED(narrative);
    return false;
}
