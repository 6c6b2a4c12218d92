#include "cli/place_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "services/exif_service.h"
#include "services/image_content_type.h"
#include "services/location_service.h"

QString PlaceCommand::summary() const
{
    return QStringLiteral(
        "Writes a GPS position into JPEG images.\n"
        "As dropping a location bucket does. By default (the \"preserve modified\"\n"
        "setting) each file's modified time is put back.");
}

void PlaceCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(
        QStringLiteral("position"),
        QStringLiteral("\"latitude, longitude\" or \"latitude, longitude, altitude\" in "
                       "decimal degrees and metres."),
        QStringLiteral("\"LAT, LNG[, ALT]\""));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The JPEG images."),
                                 QStringLiteral("file..."));
    addModifiedOptions(parser);
}

QCoro::Task<int> PlaceCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() < 2)
        co_return usage(QStringLiteral("expects a position and at least one file"));
    const std::optional<GpsLocation> location = GpsLocation::tryParse(arguments.first());
    if (!location)
        co_return usage(QStringLiteral("\"%1\" is not a position (use \"latitude, longitude\" "
                                       "or \"latitude, longitude, altitude\")")
                            .arg(arguments.first()));
    const LocationBucket bucket(arguments.first().trimmed(), *location);

    const QStringList files = arguments.mid(1);
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(files, false);
    LocationService locations;
    ExifService exif;
    int placed = 0;
    int failed = 0;
    bool stopped = false;
    for (const CliFileItems::Entry &entry : entries) {
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            stopped = true;
            break;
        }
        if (!entry.item) {
            CliOutput::error(entry.error);
            ++failed;
            continue;
        }
        const FileItem &item = *entry.item;
        // The service goes by the name; a photo named .jpg that is something else
        // inside would be left unchanged and still count as done.
        if (ExifService::writesExif(item.name())
            && ImageContentType::ofFile(item.path()) != ImageContentType::Kind::Jpeg) {
            CliOutput::error(item.name() + QStringLiteral(": not a JPEG image inside"));
            ++failed;
            continue;
        }
        const LocationSyncResult result = co_await locations.applyLocation(item, bucket);
        if (!result.success()) {
            CliOutput::error(result.error().value_or(item.name()));
            ++failed;
            continue;
        }
        // A write the EXIF editor gave up on is not reported by the service.
        const std::optional<GpsLocation> written = co_await exif.readGpsLocation(item.path());
        if (!written || !(*written == *location)) {
            CliOutput::error(item.name() + QStringLiteral(": its EXIF data could not be "
                                                          "rewritten; no position written"));
            ++failed;
            continue;
        }
        ++placed;
        CliOutput::line(QStringLiteral("placed: ") + item.name());
    }
    CliOutput::line(QStringLiteral("Placed %1 file%2 at %3, %4 failed")
                        .arg(placed)
                        .arg(placed == 1 ? "" : "s")
                        .arg(location->label())
                        .arg(failed));
    co_return failed > 0 || stopped ? someFailed : succeeded;
}
