#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `title FILE TITLE [--caption TEXT]`: title and caption metadata through the host.
class TitleCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("title"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
