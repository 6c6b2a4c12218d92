#include "cli/exif_dates_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "services/bulk_exif_date_service.h"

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
}

QCoro::Task<int> ExifDatesCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.isEmpty())
        co_return usage(QStringLiteral("expects at least one file"));

    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments, false);
    BulkExifDateService bulk;
    int status = succeeded;
    int images = 0;
    int applied = 0;
    int skipped = 0;
    int errors = 0;
    // One file at a time through the bulk service, so each gets its own line.
    for (const CliFileItems::Entry &entry : entries) {
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            status = someFailed;
            break;
        }
        if (!entry.item) {
            CliOutput::error(entry.error);
            status = someFailed;
            continue;
        }
        QList<FileItem> single;
        single.append(*entry.item);
        const BulkExifDateSummary one = co_await bulk.apply(single);
        images += one.images();
        applied += one.applied();
        skipped += one.skipped();
        errors += one.errors();
        const QString name = entry.item->name();
        if (one.images() == 0)
            CliOutput::line(QStringLiteral("not an image, left alone: ") + name);
        else if (one.applied() > 0)
            CliOutput::line(QStringLiteral("applied: ") + name);
        else if (one.skipped() > 0)
            CliOutput::line(QStringLiteral("skipped (no EXIF date): ") + name);
        else
            CliOutput::error(name + QStringLiteral(": could not be dated"));
    }
    if (errors > 0)
        status = someFailed;
    CliOutput::line(BulkExifDateSummary(images, applied, skipped, errors).message());
    co_return status;
}
