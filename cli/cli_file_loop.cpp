#include "cli/cli_file_loop.h"

#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"

QCoro::Task<CliFileLoop::Tally> CliFileLoop::run(QList<CliFileItems::Entry> entries, Step step)
{
    Tally tally;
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
    QList<CliFileItems::Entry> entries;
    entries.reserve(items.size());
    for (const FileItem &item : items)
        entries.append(CliFileItems::Entry{item.path(), item, {}});
    QCoro::Task<Tally> running = run(entries, std::move(step));
    co_return co_await running;
}
