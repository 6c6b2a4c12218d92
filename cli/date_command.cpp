/*
 * Dates files from a bucket in two passes. The first previews every usable file, prints its old
 * and new name, and sorts out conflicts without writing; a dry run stops there. The second hands
 * the remaining files to the group loop, whose step calls the date service and turns its results
 * into failure lines. Unusable paths and conflicts are settled in the first pass, so the loop's
 * tally speaks for the attempted files, and the final status combines both passes.
 */
#include "cli/date_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "models/local_calendar.h"
#include "services/writes/atomic_file_group.h"
#include "services/operations/date_service.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvik {

namespace {

const QString kAt = QStringLiteral("at");

// "yyyy-MM-dd HH:mm:ss" in local time; a time that a clock change skips moves
// forward as everywhere else in the program.
std::optional<QDateTime> parseAt(const QString &text)
{
    // Empty parts are dropped, so extra spaces between date and time do no harm. "2019-07-04
    // 10:30:00" gives two parts, while "2019-07-04" alone gives one and is refused, as no time is
    // assumed for it.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    // The patterns alone do not settle it: a date such as 2019-02-30 has the right form but is not
    // a valid day.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return LocalCalendar::localDateTime(date, time);
}

} // namespace

QString DateCommand::summary() const
{
    return QStringLiteral(
        "Applies a date bucket (2019, 2019-07 or 2019-07-04) to files.\n"
        "As Tarvik does it: the date prefix in the name, the EXIF dates of JPEG images,\n"
        "then the created and modified times. Prints each file's old and new name first;\n"
        "files whose new name is taken (CONFLICT) are left alone.");
}

void DateCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("bucket"),
                                 QStringLiteral("The date: YYYY, YYYY-MM or YYYY-MM-DD."));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The files to date."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(
        kAt, QStringLiteral("The time to write instead of the bucket's default."),
        QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    parser.addOption(QCommandLineOption(kDryRun,
                                        QStringLiteral("Only show the new names.")));
    addPrefixOption(parser);
    addZoneOption(parser);
}

QCoro::Task<int> DateCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() < 2)
        co_return usage(QStringLiteral("expects a date bucket and at least one file"));
    // The first argument is taken as the bucket whatever it looks like, so leaving the bucket out
    // ends here with a message that quotes the first file name.
    const std::optional<DateBucket> bucket = DateBucket::tryParse(arguments.first());
    if (!bucket)
        co_return usage(QStringLiteral("\"%1\" is not a date bucket (use YYYY, YYYY-MM or "
                                       "YYYY-MM-DD)").arg(arguments.first()));
    // Stays empty without the option, which leaves the choice of time to the date service.
    std::optional<QDateTime> at;
    if (parser.isSet(kAt)) {
        at = parseAt(value(parser, kAt));
        if (!at)
            co_return usage(QStringLiteral("\"%1\" is not a time of the form "
                                           "yyyy-MM-dd HH:mm:ss").arg(value(parser, kAt)));
    }

    const std::optional<ZoneChoice> zone = zoneOption(parser);
    if (!zone)
        co_return zoneUsage(parser);

    const QStringList files = arguments.mid(1);
    // Repeated files are merged here by default, so a file named twice is previewed and dated
    // once.
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(files, false);
    DateService dates;
    int status = succeeded;
    int conflicts = 0;
    QList<FileItem> toApply;
    for (const CliFileItems::Entry &entry : entries) {
        if (!entry.item) {
            CliOutput::error(entry.error);
            status = someFailed;
            continue;
        }
        const DateSyncPreview preview = dates.previewSync(*entry.item, *bucket);
        if (preview.hasConflict()) {
            // A conflicting file is counted and shown but not added to toApply, which is what
            // keeps the second pass from touching it.
            ++conflicts;
            CliOutput::line(preview.oldName() + QStringLiteral(" -> CONFLICT: ")
                            + preview.newName() + QStringLiteral(" exists"));
        } else {
            toApply.append(*entry.item);
            CliOutput::line(preview.oldName() + QStringLiteral(" -> ") + preview.newName());
        }
    }
    // A conflict makes the run fail even when all the other files are dated. The dry run below
    // works out its own status and does not use this one.
    if (conflicts > 0)
        status = someFailed;

    if (parser.isSet(kDryRun)) {
        CliOutput::line(QStringLiteral("Dry run: %1 would be dated, %2")
                            .arg(CliOutput::plural(int(toApply.size()), QStringLiteral("file")),
                                 CliOutput::plural(conflicts, QStringLiteral("conflict"))));
        // Nothing was attempted, so only paths that could not be used fail a dry run.
        const bool unusable = std::any_of(entries.begin(), entries.end(),
                                          [](const CliFileItems::Entry &e) { return !e.item; });
        co_return unusable ? someFailed : succeeded;
    }

    // The step holds references to locals of this coroutine. They stay valid because execute
    // awaits the loop before it returns, so the task must not outlive this function.
    const CliFileLoop::GroupStep dateGroup = [&](const QList<FileItem> &items)
        -> QCoro::Task<QList<std::optional<QString>>> {
        const QList<DateSyncResult> results = co_await dates.applyBatch(step(), items, *bucket,
                                                                      at, *zone);
        QList<std::optional<QString>> failures;
        // Results are matched to files by position, so the service must answer in the order of
        // items. Each turn appends exactly one element, empty on success, because the loop counts
        // its tally from this list.
        for (qsizetype i = 0; i < results.size(); ++i) {
            const DateSyncResult &result = results[i];
            if (!result.success()) {
                failures.append(items[i].name() + QStringLiteral(": ")
                                + result.error().value_or(QString()));
                continue;
            }
            // Taken from the result's path, since dating can change the name the item was loaded
            // with.
            CliOutput::line(QStringLiteral("dated: ") + QFileInfo(result.path()).fileName());
            failures.append(std::nullopt);
        }
        co_return failures;
    };
    // Built again from the files that passed the preview. Passing the loaded entries instead would
    // report the unusable paths a second time and would also date the conflicting files.
    QList<CliFileItems::Entry> applying;
    for (const FileItem &item : std::as_const(toApply))
        applying.append(CliFileItems::Entry{item.path(), item, {}});
    // The group size is the most files an atomic group takes, so one call of the step can fill one
    // group.
    QCoro::Task<CliFileLoop::Tally> dating =
        CliFileLoop::runGroups(applying, dateGroup, AtomicFileGroup::maxFiles);
    const CliFileLoop::Tally tally = co_await dating;
    if (!tally.clean())
        status = someFailed;
    const int dated = tally.done;
    const int failed = tally.failed;
    // Five files with one conflict and one failed write print "Dated 3 files, 1 conflict, 1
    // failed". A path that could not be loaded has had its own error line and is not in these
    // numbers, but it still makes the status a failure.
    CliOutput::line(QStringLiteral("Dated %1, %2, %3 failed")
                        .arg(CliOutput::plural(dated, QStringLiteral("file")),
                             CliOutput::plural(conflicts, QStringLiteral("conflict")))
                        .arg(failed));
    co_return status;
}

} // namespace tarvik
