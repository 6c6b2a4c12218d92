#pragma once

#include "cli/cli_command.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tarvik {

// Picks the command named on the command line and runs it; without one, or with
// --help, lists the commands.
class CliApplication
{
public:
    // `prepare` runs once a command is found, before it runs: the help and
    // usage errors answer without it.
    explicit CliApplication(std::function<void()> prepare = {});

    // `arguments` as the process got them, program name first; gives the exit status.
    int run(const QStringList &arguments);

private:
    void printHelp() const;

    std::function<void()> m_prepare;
    std::vector<std::unique_ptr<CliCommand>> m_commands;
};

} // namespace tarvik
