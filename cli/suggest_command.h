#pragma once

#include "cli/cli_command.h"

// `suggest FILE...`: the AI engine over images without a window. This build has
// no AI engine yet, so the command says so instead of doing half a run.
class SuggestCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("suggest"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};
