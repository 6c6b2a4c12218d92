#pragma once

#include "cli/cli_command.h"

namespace tarvik {

// `geotag TRACK... FILE... [--offset [+|-]HH:MM:SS] [--max-gap MINUTES] [--zone
// ZONE] [--replace] [--dry-run]`: places photos where a GPS track log was when
// they were taken, one line per photo.
class GeotagCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("geotag"); }
    QString summary() const override;

    // Track logs are told from photos by their names' endings.
    static bool isTrackName(const QString &path);

protected:
    void configure(QCommandLineParser &parser) override;
    QCoro::Task<int> execute(const QCommandLineParser &parser) override;
};

} // namespace tarvik
