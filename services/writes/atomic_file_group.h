#pragma once

#include "models/journal_step_handle.h"
#include "services/writes/atomic_file.h"

#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace tarvik {

// Replaces several files at once with one flush for all, as databases commit a
// group of transactions: each replacement is written to a temporary file beside
// its original, then all of them are flushed to disk together, and only then is
// each renamed over its original. The promise of AtomicFile holds for every
// file: after a crash at any moment each is its old or its new self, never empty
// or mixed, because no original is replaced before its replacement is on disk.
//
// A group is bounded (`maxFiles` files, `maxBytes` of temporary files) so that a
// batch never needs twice its folder's space; callers commit when `isFull()`.
// What was staged and not committed is removed with the group. Its replacements
// are recorded in the undo step `step`.
class AtomicFileGroup
{
public:
    static constexpr qsizetype maxFiles = 32;
    static constexpr qint64 maxBytes = qint64(256) * 1024 * 1024;

    explicit AtomicFileGroup(const JournalStepHandle &step);
    ~AtomicFileGroup();
    AtomicFileGroup(const AtomicFileGroup &) = delete;
    AtomicFileGroup &operator=(const AtomicFileGroup &) = delete;

    // Writes `path`'s replacement through `write` (false abandons it), not yet
    // flushed; the original is untouched. Refuses what AtomicFile::replace refuses,
    // and takes `readFd` as it does.
    AtomicFile::Result stage(const QString &path, const std::function<bool(QIODevice &)> &write,
                             int readFd = -1);

    qsizetype size() const;
    bool isFull() const;

    // Flushes every staged replacement at once, then renames each over its
    // original in the order staged. One result per staged file, in that order; a
    // file whose flush or rename fails, or that changed since it was read, keeps
    // its original. The group is empty after.
    QList<AtomicFile::Result> commit();

private:
    struct Staged;
    JournalStepHandle m_step;
    std::vector<std::unique_ptr<Staged>> m_staged;
    qint64 m_bytes = 0;
};

} // namespace tarvik
