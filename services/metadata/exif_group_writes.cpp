/*
 * Stages the paths' writes one by one, commits them in groups and merges commit failures into the
 * per-path results.
 */
#include "services/metadata/exif_group_writes.h"

#include "services/writes/atomic_file_group.h"

namespace tarvik {

QList<ExifWriteResult> ExifGroupWrites::run(const JournalStepHandle &step,
                                            const QStringList &paths, const Stage &stage)
{
    QList<ExifWriteResult> results(paths.size(), ExifWriteResult::written());
    AtomicFileGroup group(step);
    // Maps commit results back to paths: if path 1 of three fails to stage, this holds {0, 2}, and
    // `done[1]` belongs to path 2.
    QList<qsizetype> staged;
    const auto commit = [&] {
        const QList<AtomicFile::Result> done = group.commit();
        for (qsizetype k = 0; k < staged.size(); ++k) {
            if (!done[k].ok)
                results[staged[k]] = ExifWriteResult::failed(done[k].error);
        }
        staged.clear();
    };
    for (qsizetype i = 0; i < paths.size(); ++i) {
        results[i] = stage(paths[i], &group);
        if (results[i].success())
            staged.append(i);
        if (group.isFull())
            commit();
    }
    if (!staged.isEmpty())
        commit();
    return results;
}

} // namespace tarvik
