#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `history [--json] [--clear]`: the steps that can be undone or redone, oldest first.
class HistoryCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("history"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
