#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `info FILE... [--json]`: times, capture date, position and captions of files.
class InfoCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("info"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
