#pragma once

#include "cli/cli_file_items.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tarvik {

// The walk every command that changes files takes through them: one file after
// the other, the reason of each path that could not be used, one line for each
// failure, and a stop with the "left alone" line at Ctrl-C.
class CliFileLoop
{
public:
    // One file's work: nothing when it went well (the step prints its own line),
    // else the failure's one line, naming the file.
    using Step = std::function<QCoro::Task<std::optional<QString>>(const FileItem &)>;

    struct Tally
    {
        int done = 0;
        int failed = 0; // unusable paths included
        bool interrupted = false;
        bool clean() const { return failed == 0 && !interrupted; }
    };

    static QCoro::Task<Tally> run(QList<CliFileItems::Entry> entries, Step step);
    static QCoro::Task<Tally> run(const QList<FileItem> &items, Step step);

    // The work of up to `groupSize` files at once (so that their rewrites can share
    // one flush to disk): each file's failure line or nothing, in order. Ctrl-C is
    // heard between groups.
    using GroupStep =
        std::function<QCoro::Task<QList<std::optional<QString>>>(const QList<FileItem> &)>;
    static QCoro::Task<Tally> runGroups(QList<CliFileItems::Entry> entries, GroupStep step,
                                        qsizetype groupSize);
};

} // namespace tarvik
