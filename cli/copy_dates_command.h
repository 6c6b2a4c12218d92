#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `copy-dates SOURCE TARGET [--offset SECONDS] [--no-prefix]`: the file-to-file
// date copy, without the confirmation.
class CopyDatesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("copy-dates"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
