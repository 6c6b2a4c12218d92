/*
 * Runs a caller's work over a list of files, singly or in groups, and counts how it went. Both
 * walks hold an interrupt batch for their whole length, ask first whether the disk refuses writes,
 * and then print the reason of an unusable entry or await the step for a usable one. An empty
 * optional from the step means success; a returned text is printed here, so a step must not print
 * its own failure.
 */
#include "cli/cli_file_loop.h"

#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "services/writes/read_only_disk.h"

namespace tarvik {

namespace {

// A run that would change files on a read-only disk is refused before it starts,
// in one line rather than one failure per file.
bool refusedUpFront(const QList<CliFileItems::Entry> &entries, CliFileLoop::Tally &tally)
{
    QStringList paths;
    for (const CliFileItems::Entry &entry : entries) {
        if (entry.item)
            paths.append(entry.item->path());
    }
    const std::optional<QString> refusal = ReadOnlyDisk::refusalFor(paths);
    if (!refusal)
        return false;
    CliOutput::error(*refusal);
    // Each entry counts as failed, the unusable ones too, so the tally is not clean even though no
    // step ran.
    tally.failed = int(entries.size());
    return true;
}

} // namespace

QCoro::Task<CliFileLoop::Tally> CliFileLoop::run(QList<CliFileItems::Entry> entries, Step step)
{
    // Stays in the coroutine's frame until the walk returns, so a first signal that arrives while
    // a step is suspended sets the flag instead of ending the process.
    const CliInterrupt::Batch batch;
    Tally tally;
    if (refusedUpFront(entries, tally))
        co_return tally;
    for (const CliFileItems::Entry &entry : std::as_const(entries)) {
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            tally.interrupted = true;
            break;
        }
        if (!entry.item) {
            CliOutput::error(entry.error);
            ++tally.failed;
            continue;
        }
        QCoro::Task<std::optional<QString>> working = step(*entry.item);
        const std::optional<QString> failure = co_await working;
        if (failure) {
            CliOutput::error(*failure);
            ++tally.failed;
        } else {
            ++tally.done;
        }
    }
    co_return tally;
}

QCoro::Task<CliFileLoop::Tally> CliFileLoop::run(const QList<FileItem> &items, Step step)
{
    // Copies the items, so the walk does not depend on the caller's list once it suspends.
    QList<CliFileItems::Entry> entries;
    entries.reserve(items.size());
    for (const FileItem &item : items)
        entries.append(CliFileItems::Entry{item.path(), item, {}});
    QCoro::Task<Tally> running = run(entries, std::move(step));
    co_return co_await running;
}

QCoro::Task<CliFileLoop::Tally> CliFileLoop::runGroups(QList<CliFileItems::Entry> entries,
                                                       GroupStep step, qsizetype groupSize)
{
    const CliInterrupt::Batch batch;
    Tally tally;
    if (refusedUpFront(entries, tally))
        co_return tally;
    QList<FileItem> group;
    qsizetype next = 0;
    while (next < entries.size() || !group.isEmpty()) {
        // Unusable paths are reported as they come; usable ones gather into a group.
        while (next < entries.size() && group.size() < groupSize) {
            // With a group size of 2, the entries A, bad, B, C make the groups (A, B) and (C): the
            // bad path is reported while the first group fills and takes no place in it.
            const CliFileItems::Entry &entry = entries[next++];
            if (entry.item) {
                group.append(*entry.item);
            } else {
                CliOutput::error(entry.error);
                ++tally.failed;
            }
        }
        // The entries ran out on unusable paths, so there is nothing to hand to the step.
        if (group.isEmpty())
            break;
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            tally.interrupted = true;
            break;
        }
        QCoro::Task<QList<std::optional<QString>>> working = step(group);
        const QList<std::optional<QString>> failures = co_await working;
        // Counting goes by the returned list, so a step must give one element per file, an empty
        // one for success.
        for (const std::optional<QString> &failure : failures) {
            if (failure) {
                CliOutput::error(*failure);
                ++tally.failed;
            } else {
                ++tally.done;
            }
        }
        group.clear();
    }
    co_return tally;
}

} // namespace tarvik
