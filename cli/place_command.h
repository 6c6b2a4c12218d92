#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `place "LAT, LNG[, ALT]" FILE... [--keep-modified | --touch-modified]`: writes
// a position into JPEG images as the location service does.
class PlaceCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("place"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
