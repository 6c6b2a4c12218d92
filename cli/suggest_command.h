#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `suggest FILE...`: the AI engine over images without a window and without
// questions. Every record of the run is one JSON line; nothing is renamed.
class SuggestCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("suggest"); }
    QString summary() const override;
    // The first line of the help, which the list of commands shows.
    static QString headline()
    {
        return QStringLiteral("Asks the AI engine for names for images and renames nothing.");
    }

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
