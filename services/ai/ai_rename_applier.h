#pragma once

#include "models/ai_rename_apply_outcome.h"
#include "models/ai_rename_review_item.h"
#include "services/writes/atomic_file.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace tarvik {

// Applies accepted AI suggestions to their files: the new name with its date
// prefix, the file dates, EXIF dates where the photo has none, title and
// caption. Shared by the window and the command line.
class AiRenameApplier
{
public:
    using Progress = std::function<void(int done, int total)>;

    // One item after the other, each finished before the next starts; every
    // change is recorded for undo in `step`.
    QCoro::Task<AiRenameApplyOutcome> apply(JournalStepHandle step,
                                            QList<AiRenameReviewItem> items,
                                            AiRenameApplyOptions options,
                                            Progress progress = {});

    // Writes "_AI_Photo_Narrative.md" into the folder, replacing it atomically.
    // False when it could not be written.
    static bool saveNarrative(const JournalStepHandle &step, const QString &folder,
                              const QString &narrative);
    // The same, saying why it failed. A link or anything but a regular file in the
    // narrative's place is refused and left alone.
    static AtomicFile::Result writeNarrative(const JournalStepHandle &step, const QString &folder,
                                             const QString &narrative);

};

} // namespace tarvik
