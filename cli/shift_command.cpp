/*
 * Moves file dates by a fixed offset in two passes: a preview that decides what happens to each
 * file, then an apply over the files that passed. The preview sorts files into left alone, in
 * conflict and shifting, and prints a line for each. A dry run ends there. Otherwise the shifting
 * files go through CliFileLoop::runGroups(), whose step finds each file's preview again by path
 * and gives the group to the same DateShiftService. One status variable gathers failures from both
 * passes and is never set back to success.
 */
#include "cli/shift_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "services/operations/date_shift_service.h"
#include "services/writes/atomic_file_group.h"

#include <QFileInfo>
#include <QHash>
#include <QList>

namespace tarvik {

namespace {


// Prints "-" for a file without a capture time, so the "old -> new" line keeps its shape.
QString captureText(const std::optional<CaptureTime> &capture)
{
    return capture ? capture->displayText() : QStringLiteral("-");
}

} // namespace

QString ShiftCommand::summary() const
{
    return QStringLiteral(
        "Moves the dates of files by an offset, for a camera whose clock was wrong.\n"
        "Every EXIF date of a JPEG moves (with its offset tag), a date prefix in the name\n"
        "is re-dated at its own granularity, and the created and modified times follow\n"
        "the new capture time. JPEGs without an EXIF date are left alone; other files\n"
        "get their file times and prefix moved. Put -- before a negative offset.");
}

void ShiftCommand::configure(QCommandLineParser &parser)
{
    // QCommandLineParser takes an argument with a leading minus for an option, which is why the
    // help shows "--" before a negative offset.
    parser.addPositionalArgument(
        QStringLiteral("offset"),
        QStringLiteral("[+|-][D:]HH:MM:SS, e.g. +1:02:00 or -- -2:00:00:00."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The files to shift."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(kDryRun, QStringLiteral("Only show the new dates.")));
    addZoneOption(parser);
}

QCoro::Task<int> ShiftCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() < 2)
        co_return usage(QStringLiteral("expects an offset and at least one file"));
    // The offset is a signed number of seconds: +1:02:00 is 3720, and -2:00:00:00, two days back,
    // is -172800.
    const std::optional<qint64> seconds = DateShiftService::parseOffset(arguments.first());
    if (!seconds)
        co_return usage(QStringLiteral("\"%1\" is not an offset of the form "
                                       "[+|-][D:]HH:MM:SS").arg(arguments.first()));
    const std::optional<ZoneChoice> zone = zoneOption(parser);
    if (!zone)
        co_return zoneUsage(parser);

    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments.mid(1), false);
    QList<FileItem> items;
    int status = succeeded;
    // Files that could not be loaded are reported here and don't enter the preview. They turn the
    // exit status to failed but are not part of the "failed" count in the last line, which comes
    // from the loop's tally.
    for (const CliFileItems::Entry &entry : entries) {
        if (entry.item) {
            items.append(*entry.item);
        } else {
            CliOutput::error(entry.error);
            status = someFailed;
        }
    }

    DateShiftService shifter;
    const QList<DateShiftPreview> previews = co_await shifter.preview(items, *seconds, *zone);
    QList<DateShiftPreview> shifting;
    // Maps a path to its index in `shifting`, because the group step receives FileItems and needs
    // the previews that belong to them.
    QHash<QString, qsizetype> byPath;
    QList<CliFileItems::Entry> applying;
    int skipped = 0;
    int conflicts = 0;
    for (const DateShiftPreview &preview : previews) {
        const QString name = preview.file.name();
        if (!preview.skipReason.isEmpty()) {
            // A skipped file does not by itself make the run fail; it is only counted for the
            // summary.
            ++skipped;
            CliOutput::line(name + QStringLiteral(": left alone (") + preview.skipReason
                            + QLatin1Char(')'));
            continue;
        }
        QString line = name + QStringLiteral(": ") + captureText(preview.oldCapture)
            + QStringLiteral(" -> ") + captureText(preview.newCapture);
        // A file whose new name is taken is left out of `applying` altogether, so its dates stay
        // as they are too, not just its name.
        if (preview.hasConflict) {
            ++conflicts;
            CliOutput::line(line + QStringLiteral(", CONFLICT: ") + preview.newName
                            + QStringLiteral(" exists"));
            continue;
        }
        if (preview.renames())
            line += QStringLiteral(", renamed to ") + preview.newName;
        if (preview.keptModified)
            line += QStringLiteral(", its file times kept as ")
                    + preview.keptModified->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    + QStringLiteral(" UTC (the nearest its disk holds)");
        CliOutput::line(line);
        // The size before the append is the index the preview is about to get: the first one is
        // stored under 0, the second under 1.
        byPath.insert(preview.file.path(), shifting.size());
        shifting.append(preview);
        applying.append(CliFileItems::Entry{preview.file.path(), preview.file, {}});
    }
    // A photo without a date is said and left alone, as asked; a name that is
    // taken is a file that could not be done; a run that shifts nothing at all
    // did not do what was asked.
    if (conflicts > 0)
        status = someFailed;
    // With no previews at all, loading has already reported its errors, so this message is kept
    // for files that were previewed and all dropped out. Two files both left alone fail the run;
    // one left alone and one shifted does not.
    if (applying.isEmpty() && !previews.isEmpty()) {
        CliOutput::error(QStringLiteral("shift: no file %1 shifted")
                             .arg(parser.isSet(kDryRun) ? QStringLiteral("would be")
                                                        : QStringLiteral("was")));
        status = someFailed;
    }

    // Returns before anything is written. The status still carries load errors and conflicts, so a
    // dry run can exit as failed.
    if (parser.isSet(kDryRun)) {
        // The two-argument arg() fills %1 and %2 in one go; the single ones after it fill the
        // lowest number left, %3 and then %4. Reordering the calls would swap the counts.
        CliOutput::line(QStringLiteral("Dry run: %1 would be shifted by %2, %3 left alone, %4")
                            .arg(CliOutput::plural(int(applying.size()), QStringLiteral("file")),
                                 DateShiftService::formatOffset(*seconds))
                            .arg(skipped)
                            .arg(CliOutput::plural(conflicts, QStringLiteral("conflict"))));
        co_return status;
    }

    // Answers with one entry per result, nullopt for success. Results are matched to files by
    // position, so `chosen` is built in the order of `group`.
    const CliFileLoop::GroupStep shiftGroup = [&](const QList<FileItem> &group)
        -> QCoro::Task<QList<std::optional<QString>>> {
        QList<DateShiftPreview> chosen;
        for (const FileItem &item : group)
            chosen.append(shifting[byPath.value(item.path())]);
        const QList<DateSyncResult> results =
            co_await shifter.apply(step(), chosen, *seconds, *zone);
        QList<std::optional<QString>> failures;
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (!results[i].success()) {
                failures.append(group[i].name() + QStringLiteral(": ")
                                + results[i].error().value_or(QString()));
                continue;
            }
            // Takes the name from the result's path and not from the item, since a shift may have
            // renamed the file.
            CliOutput::line(QStringLiteral("shifted: ") + QFileInfo(results[i].path()).fileName());
            failures.append(std::nullopt);
        }
        co_return failures;
    };
    // Groups are capped at AtomicFileGroup::maxFiles.
    QCoro::Task<CliFileLoop::Tally> running =
        CliFileLoop::runGroups(applying, shiftGroup, AtomicFileGroup::maxFiles);
    const CliFileLoop::Tally tally = co_await running;
    // Only ever lowers the status: a clean tally must not hide an earlier load error or conflict.
    if (!tally.clean())
        status = someFailed;
    CliOutput::line(QStringLiteral("Shifted %1 by %2, %3 left alone, %4, %5 failed")
                        .arg(CliOutput::plural(tally.done, QStringLiteral("file")),
                             DateShiftService::formatOffset(*seconds))
                        .arg(skipped)
                        .arg(CliOutput::plural(conflicts, QStringLiteral("conflict")))
                        .arg(tally.failed));
    co_return status;
}

} // namespace tarvik
