#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `list DIR [--json]`: the folder as the program lists it.
class ListCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("list"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
