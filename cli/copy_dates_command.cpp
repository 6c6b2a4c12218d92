/*
 * Copies the dates of one file onto another in a single pass: check the arguments, load both
 * files, work out a plan, print it, then apply it. Everything that can be refused from the command
 * line is refused before the files are loaded, and the plan is printed before anything is written.
 * Usage errors, unusable paths and a failed copy each end the command early with their own status.
 */
#include "cli/copy_dates_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_output.h"
#include "services/operations/file_date_copy_service.h"
#include "services/platform/preferences_service.h"

#include <QFileInfo>

namespace tarvik {

namespace {


} // namespace

QString CopyDatesCommand::summary() const
{
    return QStringLiteral(
        "Copies one file's dates onto another.\n"
        "As dropping a file onto a file does: the target gets the source's created and\n"
        "modified times (shifted by the offset), a full-date name prefix and, for JPEG\n"
        "images, the created time in its EXIF dates.");
}

void CopyDatesCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("source"),
                                 QStringLiteral("The file whose dates are copied."));
    parser.addPositionalArgument(QStringLiteral("target"),
                                 QStringLiteral("The file that receives them."));
    parser.addOption(QCommandLineOption(
        kOffset, QStringLiteral("Seconds added to both dates (default: the \"file date drag "
                                "offset\" setting)."),
        QStringLiteral("seconds")));
    addPrefixOption(parser);
    addZoneOption(parser);
}

QCoro::Task<int> CopyDatesCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() != 2)
        co_return usage(QStringLiteral("expects a source file and a target file"));
    // The setting is the default; an option on the command line replaces it, and is not added to
    // it.
    qint64 offset = preferencesService().fileDateDragOffsetSeconds();
    if (parser.isSet(kOffset)) {
        bool ok = false;
        // The whole text must be an integer once trimmed: " 90 " gives 90, while "1.5" or "90s"
        // clears ok. The limit of 100,000,000,000 seconds is roughly 3,170 years.
        offset = value(parser, kOffset).trimmed().toLongLong(&ok);
        // More than a few thousand years either way is no date a file can carry.
        if (!ok || offset < -100'000'000'000LL || offset > 100'000'000'000LL)
            co_return usage(QStringLiteral("\"%1\" is not a number of seconds")
                                .arg(value(parser, kOffset)));
    }

    const std::optional<ZoneChoice> zone = zoneOption(parser);
    if (!zone)
        co_return zoneUsage(parser);

    // The last argument turns off the merging of repeated files. With it on, naming one file as
    // both source and target would give a single entry, and entries[1] below would not exist.
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments, false, false);
    int status = succeeded;
    // Goes through both entries before returning, so two bad paths give two messages in one run.
    // Past the status check both items are set, which the plan relies on when it dereferences
    // them.
    for (const CliFileItems::Entry &entry : entries) {
        if (!entry.item) {
            CliOutput::error(entry.error);
            status = someFailed;
        }
    }
    if (status != succeeded)
        co_return status;

    const FileDateCopyPlan plan =
        FileDateCopyService::plan(*entries[0].item, *entries[1].item, offset);
    CliOutput::line(QStringLiteral("Copy dates from: ") + plan.source().name());
    CliOutput::line(QStringLiteral("To: ") + plan.target().name());
    CliOutput::line(QStringLiteral("Created: ") + CliOutput::localText(plan.newCreated()));
    CliOutput::line(QStringLiteral("Modified: ") + CliOutput::localText(plan.newModified()));
    if (offset != 0)
        CliOutput::line(QStringLiteral("(offset: ") + FileDateCopyService::formatOffset(offset)
                        + QLatin1Char(')'));

    FileDateCopyService copier;
    const FileDateCopyResult result = co_await copier.apply(step(), plan, *zone);
    if (!result.success()) {
        CliOutput::error(plan.target().name() + QStringLiteral(": Error copying dates: ")
                         + result.error().value_or(QString()));
        co_return someFailed;
    }
    // The name comes from the result and not from the plan, because a date prefix may have renamed
    // the target.
    CliOutput::line(QStringLiteral("copied: ") + QFileInfo(result.targetPath()).fileName());
    co_return succeeded;
}

} // namespace tarvik
