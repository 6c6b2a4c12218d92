/*
 * Dates images from their own EXIF capture dates by sending the files through the bulk service one
 * at a time. The file loop reports unusable paths and failures, while the step prints the outcome
 * of the rest and adds each small summary to running totals. Those totals become the closing
 * message, and the loop's tally alone decides the exit status.
 */
#include "cli/exif_dates_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "services/operations/bulk_exif_date_service.h"

namespace tarvik {

QString ExifDatesCommand::summary() const
{
    return QStringLiteral(
        "Gives every image its own EXIF capture date.\n"
        "The date becomes the full-date name prefix, the EXIF dates and the created and\n"
        "modified times. Images without a capture date are skipped; other files are\n"
        "left alone.");
}

void ExifDatesCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The images to date."),
                                 QStringLiteral("file..."));
    addPrefixOption(parser);
    addZoneOption(parser);
}

QCoro::Task<int> ExifDatesCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.isEmpty())
        co_return usage(QStringLiteral("expects at least one file"));

    const std::optional<ZoneChoice> zone = zoneOption(parser);
    if (!zone)
        co_return zoneUsage(parser);

    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments, false);
    BulkExifDateService bulk;
    // Written by the step through references, so they are complete only after the loop has been
    // awaited.
    int images = 0;
    int applied = 0;
    int skipped = 0;
    int errors = 0;
    // One file at a time through the bulk service, so each gets its own line.
    const CliFileLoop::Step applyOne =
        [&](const FileItem &item) -> QCoro::Task<std::optional<QString>> {
        QList<FileItem> single;
        single.append(item);
        const BulkExifDateSummary one = co_await bulk.apply(step(), single, *zone);
        images += one.images();
        applied += one.applied();
        skipped += one.skipped();
        errors += one.errors();
        // Checked first, because a failed file must not also get one of the outcome lines below.
        // The loop prints the returned text and counts the failure.
        if (one.errors() > 0)
            co_return one.firstError();
        // The order matters: a file that is no image has nothing applied either, and would
        // otherwise be called skipped.
        if (one.images() == 0)
            CliOutput::line(QStringLiteral("not an image, left alone: ") + item.name());
        else if (one.applied() > 0)
            CliOutput::line(QStringLiteral("applied: ") + item.name());
        else
            CliOutput::line(QStringLiteral("skipped (no EXIF date): ") + item.name());
        // Skipped images and files that are not images count as done, so a run with nothing but
        // those still succeeds.
        co_return std::nullopt;
    };
    QCoro::Task<CliFileLoop::Tally> applying = CliFileLoop::run(entries, applyOne);
    const CliFileLoop::Tally tally = co_await applying;
    const int status = tally.clean() ? succeeded : someFailed;
    // After an interruption the totals cover just the files that were reached.
    CliOutput::line(BulkExifDateSummary(images, applied, skipped, errors).message());
    co_return status;
}

} // namespace tarvik
