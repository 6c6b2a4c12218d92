/*
 * Parses one position and writes it into all the given images, group by group. The arguments are
 * checked before any file is loaded, so a mistyped position ends the run with a usage error and no
 * image changed. CliFileLoop then calls the group step, which passes its files to the
 * LocationService and answers with one result per file, and the loop's tally gives the closing
 * line and the exit status.
 */
#include "cli/place_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "services/writes/atomic_file_group.h"
#include "services/operations/location_service.h"

namespace tarvik {

QString PlaceCommand::summary() const
{
    return QStringLiteral(
        "Writes a GPS position into JPEG images.\n"
        "As dropping a location bucket does. By default (the \"preserve modified\"\n"
        "setting) each file's modified time is put back.");
}

void PlaceCommand::configure(QCommandLineParser &parser)
{
    // The position has to come first: execute() takes the first argument as the position and all
    // the others as files.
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
    // The text as typed, without surrounding spaces, goes with the parsed position, and all groups
    // share this one bucket.
    const LocationBucket bucket(arguments.first().trimmed(), *location);

    const QStringList files = arguments.mid(1);
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(files, false);
    LocationService locations;
    // The lambda is a coroutine that uses its captures after a suspension, so it must stay alive
    // until the loop has finished; as a named local it does. The item list is a reference and must
    // also outlast the call.
    const CliFileLoop::GroupStep placeGroup = [&](const QList<FileItem> &items)
        -> QCoro::Task<QList<std::optional<QString>>> {
        const QList<LocationSyncResult> results =
            co_await locations.applyBatch(step(), items, bucket);
        QList<std::optional<QString>> failures;
        // Results are matched to items by index. Each one adds exactly one entry to the answer: no
        // value for success, or else the error text, with the file's name standing in if there is
        // no text.
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (!results[i].success()) {
                failures.append(results[i].error().value_or(items[i].name()));
                continue;
            }
            CliOutput::line(QStringLiteral("placed: ") + items[i].name());
            failures.append(std::nullopt);
        }
        co_return failures;
    };
    // The group size is capped at the number of files that one AtomicFileGroup takes, so a longer
    // list is placed in several groups.
    QCoro::Task<CliFileLoop::Tally> placing =
        CliFileLoop::runGroups(entries, placeGroup, AtomicFileGroup::maxFiles);
    const CliFileLoop::Tally tally = co_await placing;
    const int placed = tally.done;
    const int failed = tally.failed;
    // Only a count of 1 drops the "s", so a run without success reads "Placed 0 files".
    CliOutput::line(QStringLiteral("Placed %1 file%2 at %3, %4 failed")
                        .arg(placed)
                        .arg(placed == 1 ? "" : "s")
                        .arg(location->label())
                        .arg(failed));
    co_return tally.clean() ? succeeded : someFailed;
}

} // namespace tarvik
