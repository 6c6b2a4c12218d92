#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `date BUCKET FILE... [--at TIME] [--dry-run] [--no-prefix]`: applies a date
// bucket as the date service does, after printing what it will do.
class DateCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("date"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
