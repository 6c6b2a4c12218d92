/*
 * Replaces files in two phases that share the staged list. stage() writes each replacement beside
 * its original and keeps it open; commit() syncs those descriptors on a helper thread while the
 * calling thread journals the same files, then puts them in place one by one. One file's failure
 * to land does not stop the rest.
 */
#include "services/writes/atomic_file_group.h"

#include "services/writes/durable_write.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/leftover_files.h"
#include "services/writes/system_error.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace tarvik {

struct AtomicFileGroup::Staged
{
    AtomicFile::Target target;
    // Stays open so that commit() can sync its descriptor; destroying it deletes the file unless
    // auto-remove was switched off.
    std::unique_ptr<QTemporaryFile> temp;
    AtomicFile::Result result{true, {}};
};

AtomicFileGroup::AtomicFileGroup(const JournalStepHandle &step) : m_step(step) {}
// Defined here because destroying the list needs the complete Staged type.
AtomicFileGroup::~AtomicFileGroup() = default;

AtomicFile::Result AtomicFileGroup::stage(const QString &path,
                                          const std::function<bool(QIODevice &)> &write,
                                          int readFd)
{
    auto staged = std::make_unique<Staged>();
    if (AtomicFile::Result check = AtomicFile::checkTarget(
            path, staged->target, AtomicFile::Links::FollowNamed, readFd);
        !check.ok)
        return check;
    const QFileInfo info(QFile::decodeName(staged->target.native));
    LeftoverFiles::sweepBeforeWriting(m_step, info.absolutePath());
    staged->temp =
        std::make_unique<QTemporaryFile>(LeftoverFiles::temporaryTemplate(info.absolutePath()));
    QTemporaryFile &temp = *staged->temp;
    if (!temp.open())
        return {false, temp.errorString()};
    if (!write(temp))
        return {false, QStringLiteral("Could not write the new content")};
    if (!temp.flush())
        return {false, temp.errorString()};
    // Done before commit() syncs, so the mode and attributes are flushed along with the content.
    if (AtomicFile::Result kept = AtomicFile::carryOver(temp.handle(), staged->target); !kept.ok)
        return kept;
    // An early return above destroys the local Staged, so only kept replacements count.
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
    // stage() enforces no limit itself, so the last file may overshoot: 250 MiB staged is not
    // full, and a further 10 MiB file makes it 260 MiB and full.
    return size() >= maxFiles || m_bytes >= maxBytes;
}

QList<AtomicFile::Result> AtomicFileGroup::commit()
{
    // The replacements go to the disk while the undo journal records them; an
    // original is replaced only once both its replacement and its entry are there.
    std::vector<int> fds;
    std::vector<JournalStepRecorder::Replacement> replacements;
    for (const std::unique_ptr<Staged> &staged : m_staged) {
        fds.push_back(staged->temp->handle());
        replacements.push_back(
            {QFile::decodeName(staged->target.native), staged->temp->fileName()});
    }
    std::vector<int> flushErrors;
    std::thread flusher([&fds, &flushErrors] { DurableWrite::syncAll(fds, &flushErrors); });
    JournalStepRecorder &journal = JournalStepRecorder::instance();
    const std::vector<JournalStepRecorder::Ticket> tickets =
        journal.beforeReplaceAll(m_step, replacements);
    // flushErrors belongs to the flusher until this join, and no original may be replaced before
    // it.
    flusher.join();

    QList<AtomicFile::Result> results;
    results.reserve(size());
    // A path staged twice lands at most once: after the first exchange the name has another inode,
    // so commitOver() refuses the second as changed.
    for (size_t i = 0; i < m_staged.size(); ++i) {
        Staged &staged = *m_staged[i];
        const JournalStepRecorder::Ticket &ticket = tickets[i];
        const QByteArray temp = QFile::encodeName(staged.temp->fileName());
        if (ticket.refused) {
            staged.result = {false, ticket.error};
        } else if (flushErrors[i] != 0) {
            staged.result = {false, systemError(flushErrors[i])};
            // An accepted ticket is abandoned when its replacement does not land; a refused one is
            // not.
            journal.abandon(ticket);
        } else if (staged.result = AtomicFile::commitOver(m_step, temp, staged.target);
                   staged.result.ok) {
            staged.temp->setAutoRemove(false); // it is the original now
        } else {
            journal.abandon(ticket);
        }
        results.append(staged.result);
    }
    m_staged.clear(); // closes the replacements, removing those that were not used
    m_bytes = 0;
    return results;
}

} // namespace tarvik
