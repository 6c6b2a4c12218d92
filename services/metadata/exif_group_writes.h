#pragma once

#include "models/exif_write_result.h"
#include "models/journal_step_handle.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace tarvik {

class AtomicFileGroup;

// Runs one staged write per path in AtomicFileGroups, committing a group whenever
// it is full and at the end; a write that could not be staged, flushed or renamed
// fails alone. The paths are staged in order; one result per path; every group
// is recorded in `step`.
class ExifGroupWrites
{
public:
    using Stage = std::function<ExifWriteResult(const QString &, AtomicFileGroup *)>;

    static QList<ExifWriteResult> run(const JournalStepHandle &step, const QStringList &paths,
                                      const Stage &stage);
};

} // namespace tarvik
