#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `shift [+|-][D:]HH:MM:SS FILE... [--zone ZONE] [--dry-run]`: moves the dates of
// files by an offset, for a camera whose clock was wrong.
class ShiftCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("shift"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
