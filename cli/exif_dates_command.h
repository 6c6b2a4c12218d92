#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `exif-dates FILE... [--no-prefix]`: each image takes its own capture date, as
// the bulk action of the detail panel does.
class ExifDatesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("exif-dates"); }
    QString summary() const override;

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
