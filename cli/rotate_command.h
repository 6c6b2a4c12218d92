#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `rotate left|right|180 FILE...`: turns JPEG images without re-encoding them
// where their size allows, as the window's rotate does, keeping each file's
// created and modified times.
class RotateCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("rotate"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
