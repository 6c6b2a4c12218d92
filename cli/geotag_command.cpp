/*
 * Places photos on a GPS track in three stages: read the tracks, plan a row for the photos, then
 * write the positions. Arguments are split into tracks and photos by suffix, and options are
 * checked before any file is read. The plan decides which rows have a place; the others are
 * reported and left out, and a dry run ends after that. The rest go through the group loop, whose
 * step finds each file's row again by its path. A photo left alone makes the run fail just as an
 * unusable path does.
 */
#include "cli/geotag_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "services/operations/geotag_planner.h"
#include "services/operations/location_service.h"
#include "services/operations/track_file_reader.h"
#include "services/operations/track_matcher.h"
#include "services/writes/atomic_file_group.h"

#include <QFileInfo>
#include <QHash>

namespace tarvik {

namespace {

const QString kMaxGap = QStringLiteral("max-gap");
const QString kReplace = QStringLiteral("replace");

// Dereferences the match's position, so call it only for a row that places its photo. A missing
// distance to the nearest fix is shown as zero.
QString placedText(const GeotagRow &row)
{
    return QStringLiteral("%1 (%2 from a fix)")
        .arg(row.match.position->label(),
             TrackMatcher::durationText(row.match.toNearestFixMs.value_or(0)));
}

} // namespace

QString GeotagCommand::summary() const
{
    return QStringLiteral(
        "Places photos where a GPS track log was when they were taken.\n"
        "Track logs (.gpx, .kml, .nmea/.nma/.log/.txt, location-history .json) come\n"
        "first or anywhere among the photos. Each photo's capture time (with its own\n"
        "offset, else in --zone) plus --offset is matched to the track: between fixes\n"
        "no more than --max-gap apart the position is interpolated, within it of the\n"
        "track's ends the nearest fix is taken, else the photo is left alone. Photos\n"
        "that already have a position keep it unless --replace.");
}

bool GeotagCommand::isTrackName(const QString &path)
{
    static const QStringList suffixes = {
        QStringLiteral("gpx"), QStringLiteral("kml"), QStringLiteral("nmea"),
        QStringLiteral("nma"), QStringLiteral("log"), QStringLiteral("txt"),
        QStringLiteral("json")};
    // Goes by the last suffix alone, without opening the file: "walk.GPX" is a track, while
    // "walk.gpx.jpg" is a photo. A text file named among the photos is therefore read as a track.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

void GeotagCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("tracks"), QStringLiteral("The track logs."),
                                 QStringLiteral("track..."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The JPEG images."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(
        kOffset,
        QStringLiteral("How far the camera's clock is behind the track's, [+|-][[H:]M:]S: "
                       "+2:00 is two minutes behind, -1:00:00 an hour ahead (default 0)."),
        QStringLiteral("offset")));
    parser.addOption(QCommandLineOption(
        kMaxGap,
        QStringLiteral("The longest time between fixes, or before or after the track, that "
                       "still places a photo (default %1).")
            .arg(GeotagOptions::defaultMaxGapMinutes),
        QStringLiteral("minutes")));
    parser.addOption(QCommandLineOption(
        kReplace, QStringLiteral("Replace positions the photos already have.")));
    parser.addOption(QCommandLineOption(kDryRun, QStringLiteral("Only show where each would go.")));
    addZoneOption(parser);
    addModifiedOptions(parser);
}

QCoro::Task<int> GeotagCommand::execute(const QCommandLineParser &parser)
{
    QStringList tracks;
    QStringList files;
    // Tracks and photos may be mixed on the command line; each list keeps the order in which its
    // files were typed.
    for (const QString &argument : positional(parser))
        (isTrackName(argument) ? tracks : files).append(argument);
    if (tracks.isEmpty())
        co_return usage(QStringLiteral("expects a track log (.gpx, .kml, .nmea, .json, ...)"));
    if (files.isEmpty())
        co_return usage(QStringLiteral("expects at least one photo"));

    GeotagOptions options;
    if (parser.isSet(kOffset)) {
        const std::optional<qint64> offset = GeotagOptions::parseOffset(value(parser, kOffset));
        if (!offset)
            co_return usage(QStringLiteral("\"%1\" is not an offset of the form "
                                           "[+|-][[H:]M:]S").arg(value(parser, kOffset)));
        options.offsetSeconds = *offset;
    }
    if (parser.isSet(kMaxGap)) {
        bool ok = false;
        const double minutes = value(parser, kMaxGap).toDouble(&ok);
        // Written as a negated comparison so that NaN is refused too, since any ordered comparison
        // with it is false. The upper limit is 525,600 minutes, which is 365 days.
        if (!ok || !(minutes >= 0) || minutes > 60 * 24 * 365)
            co_return usage(QStringLiteral("\"%1\" is not a number of minutes")
                                .arg(value(parser, kMaxGap)));
        // Fractions are allowed: 1.5 minutes becomes 90,000 ms. The longest gap is 31,536,000,000
        // ms, which does not fit in 32 bits.
        options.maxGapMs = qint64(minutes * 60 * 1000);
    }
    const std::optional<ZoneChoice> zone = zoneOption(parser);
    if (!zone)
        co_return zoneUsage(parser);
    options.zone = *zone;
    options.replace = parser.isSet(kReplace);

    // The tracks are read before the photos, so a bad track ends the run before a photo is loaded.
    QCoro::Task<TrackReadResult> reading = TrackFileReader::read(tracks);
    const TrackReadResult read = co_await reading;
    if (!read.ok()) {
        CliOutput::error(read.error + QStringLiteral("; nothing was written"));
        co_return someFailed;
    }
    // A reference into the read result, which must stay alive as long as the plan is being made.
    const Track &track = *read.track;
    CliOutput::line(QStringLiteral("Track: ") + track.summary());

    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(files, false);
    QList<FileItem> items;
    int status = succeeded;
    for (const CliFileItems::Entry &entry : entries) {
        if (entry.item) {
            items.append(*entry.item);
        } else {
            // An unusable photo does not stop the run: the others are still matched, and only the
            // status remembers it.
            CliOutput::error(entry.error);
            status = someFailed;
        }
    }
    QCoro::Task<QList<GeotagPhoto>> photosReading = GeotagPlanner::readPhotos(items);
    const QList<GeotagPhoto> photos = co_await photosReading;
    const QList<GeotagRow> rows = GeotagPlanner::plan(photos, track, options);

    const bool dryRun = parser.isSet(kDryRun);
    // From a file's path to the index of its row, because the group loop hands back file items and
    // not rows. Paths are unique here, as the loader gave each file once.
    QHash<QString, qsizetype> rowOf;
    QList<CliFileItems::Entry> placing;
    int leftAlone = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const GeotagRow &row = rows[r];
        const QString name = row.photo.file.name();
        if (!row.places()) {
            // Left-alone photos are counted here and not by the loop, which does not see them.
            // They turn the status into a failure in a dry run as well.
            ++leftAlone;
            CliOutput::line(name + QStringLiteral(": left alone: ") + row.reason);
            continue;
        }
        if (dryRun)
            CliOutput::line(name + QStringLiteral(": would be placed at ") + placedText(row));
        // This insert and the append below belong together: each file given to the loop needs its
        // row in the map.
        rowOf.insert(row.photo.file.path(), r);
        placing.append(CliFileItems::Entry{row.photo.file.path(), row.photo.file, {}});
    }
    if (leftAlone > 0)
        status = someFailed;
    if (dryRun) {
        CliOutput::line(QStringLiteral("Dry run: %1 of %2 would be placed, %3 left alone")
                            .arg(placing.size())
                            .arg(rows.size())
                            .arg(leftAlone));
        co_return status;
    }

    LocationService locations;
    const CliFileLoop::GroupStep placeGroup = [&](const QList<FileItem> &group)
        -> QCoro::Task<QList<std::optional<QString>>> {
        QList<qsizetype> chosenRows;
        QList<GpsLocation> chosen;
        for (const FileItem &item : group) {
            // A path without an entry would silently give row 0, and so another photo's position.
            // That cannot happen while placing and rowOf are filled side by side.
            chosenRows.append(rowOf.value(item.path()));
            // Relies on the rows in placing being those for which places() was true, so that there
            // is a position to dereference.
            chosen.append(*rows[chosenRows.last()].match.position);
        }
        const QList<LocationSyncResult> results =
            co_await locations.applyPositions(step(), group, chosen);
        QList<std::optional<QString>> failures;
        // group, chosenRows, chosen and results run in parallel: index i means the same file in
        // all four.
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (!results[i].success()) {
                // The service's error text is passed on as it is; the file name stands in when
                // there is no text.
                failures.append(results[i].error().value_or(group[i].name()));
                continue;
            }
            CliOutput::line(group[i].name() + QStringLiteral(": placed at ")
                            + placedText(rows[chosenRows[i]]));
            failures.append(std::nullopt);
        }
        co_return failures;
    };
    // Holds only the photos that have a place, so the tally's done and failed leave out those left
    // alone.
    QCoro::Task<CliFileLoop::Tally> running =
        CliFileLoop::runGroups(placing, placeGroup, AtomicFileGroup::maxFiles);
    const CliFileLoop::Tally tally = co_await running;
    if (!tally.clean())
        status = someFailed;
    // Ten planned photos with three left alone and one failed write print "Placed 6 of 10 photos,
    // 3 left alone, 1 failed". After an interruption the numbers need not add up, as the photos
    // not reached are in none of the counts.
    CliOutput::line(QStringLiteral("Placed %1 of %2, %3 left alone, %4 failed")
                        .arg(tally.done)
                        .arg(CliOutput::plural(int(rows.size()), QStringLiteral("photo")))
                        .arg(leftAlone)
                        .arg(tally.failed));
    co_return status;
}

} // namespace tarvik
