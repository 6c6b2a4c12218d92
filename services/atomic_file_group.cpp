/*
 * Replaces several files as one group. Each stage() call writes new content to a hidden temporary
 * file beside its target and keeps it in m_staged; commit() then flushes all of them in parallel
 * and renames them one by one in staging order. A file that fails in commit() gets its own error
 * in the result list without stopping the others. Afterwards the group is empty and can be filled
 * again.
 */
#include "services/atomic_file_group.h"

#include "services/journal_step_recorder.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

struct AtomicFileGroup::Staged
{
    AtomicFile::Target target;
    std::unique_ptr<QTemporaryFile> temp;
    // Starts as success; commit() overwrites it only on failure, so the rename loop can skip files
    // whose flush failed.
    AtomicFile::Result result{true, {}};
};

namespace {

// Flushes in parallel: the file system folds flushes that arrive together into
// one journal commit, so a group costs about one flush instead of one per file.
constexpr unsigned maxFlushThreads = 8;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

// Defined here because destroying the staged entries needs the complete Staged type.
AtomicFileGroup::AtomicFileGroup() = default;
AtomicFileGroup::~AtomicFileGroup() = default;

AtomicFile::Result AtomicFileGroup::stage(const QString &path,
                                          const std::function<bool(QIODevice &)> &write)
{
    auto staged = std::make_unique<Staged>();
    if (AtomicFile::Result check = AtomicFile::checkTarget(path, staged->target); !check.ok)
        return check;
    const QFileInfo info(path);
    staged->temp = std::make_unique<QTemporaryFile>(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    QTemporaryFile &temp = *staged->temp;
    if (!temp.open())
        return {false, temp.errorString()};
    if (!write(temp))
        return {false, QStringLiteral("Could not write the new content")};
    // Content still in Qt's buffer is invisible to the descriptor, which carryOver() and the later
    // fdatasync() work on.
    if (!temp.flush())
        return {false, temp.errorString()};
    if (AtomicFile::Result kept = AtomicFile::carryOver(temp.handle(), staged->target); !kept.ok)
        return kept;
    // Counted only once everything has succeeded; on an earlier return the temporary file is
    // deleted with `staged`.
    m_bytes += temp.size();
    m_staged.push_back(std::move(staged));
    return {true, {}};
}

qsizetype AtomicFileGroup::size() const
{
    return qsizetype(m_staged.size());
}

bool AtomicFileGroup::isFull() const
{
    // stage() does not check this itself, so the last file accepted may take the total past
    // maxBytes.
    return size() >= maxFiles || m_bytes >= maxBytes;
}

QList<AtomicFile::Result> AtomicFileGroup::commit()
{
    // Hands each index to exactly one thread, so no two threads touch the same Staged and its
    // result needs no lock.
    std::atomic<size_t> next{0};
    const auto flushSome = [this, &next] {
        for (size_t i = next++; i < m_staged.size(); i = next++) {
            Staged &staged = *m_staged[i];
            if (::fdatasync(staged.temp->handle()) != 0)
                staged.result = {false, systemError(errno)};
        }
    };
    // The calling thread is one of these: 3 files start 2 extra threads, 20 files start 7, and an
    // empty group starts none.
    const unsigned threads = unsigned(std::min<size_t>(m_staged.size(), maxFlushThreads));
    std::vector<std::thread> flushers;
    for (unsigned t = 1; t < threads; ++t)
        flushers.emplace_back(flushSome);
    flushSome();
    for (std::thread &flusher : flushers)
        flusher.join();

    QList<AtomicFile::Result> results;
    results.reserve(size());
    for (const std::unique_ptr<Staged> &staged : m_staged) {
        if (staged->result.ok) {
            // Each replacement is in the undo journal before it takes the original's place.
            const JournalStepRecorder::Ticket ticket = JournalStepRecorder::instance().beforeReplace(
                QFile::decodeName(staged->target.native), staged->temp->fileName());
            const QByteArray temp = QFile::encodeName(staged->temp->fileName());
            if (ticket.refused) {
                staged->result = {false, ticket.error};
            } else if (::rename(temp.constData(), staged->target.native.constData()) == 0) {
                staged->temp->setAutoRemove(false); // it is the original now
            } else {
                staged->result = {false, systemError(errno)};
                JournalStepRecorder::instance().abandon(ticket);
            }
        }
        results.append(staged->result);
    }
    m_staged.clear(); // closes the replacements, removing those that were not used
    m_bytes = 0;
    return results;
}
