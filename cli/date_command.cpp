#include "cli/date_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "models/local_calendar.h"
#include "services/date_service.h"
#include "services/exif_service.h"
#include "services/image_content_type.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kAt = QStringLiteral("at");
const QString kDryRun = QStringLiteral("dry-run");

// "yyyy-MM-dd HH:mm:ss" in local time; a time that a clock change skips moves
// forward as everywhere else in the program.
std::optional<QDateTime> parseAt(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return LocalCalendar::localDateTime(date, time);
}

QString plural(int count, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(word).arg(count == 1 ? "" : "s");
}

// The date service cannot tell a skipped EXIF write from a done one; the command
// line reads the date back so that a photo whose EXIF could not be rewritten is
// reported instead of counted as dated.
QCoro::Task<bool> exifDateWritten(ExifService &exif, const QString &path,
                                  const QDateTime &expected)
{
    if (!ExifService::writesExif(path))
        co_return true;
    if (ImageContentType::ofFile(path) != ImageContentType::Kind::Jpeg)
        co_return true; // not a JPEG inside: the program writes no EXIF there
    const std::optional<QDateTime> read = co_await exif.readDateTimeOriginal(path);
    co_return read && read->toSecsSinceEpoch() == expected.toSecsSinceEpoch();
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
}

QCoro::Task<int> DateCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() < 2)
        co_return usage(QStringLiteral("expects a date bucket and at least one file"));
    const std::optional<DateBucket> bucket = DateBucket::tryParse(arguments.first());
    if (!bucket)
        co_return usage(QStringLiteral("\"%1\" is not a date bucket (use YYYY, YYYY-MM or "
                                       "YYYY-MM-DD)").arg(arguments.first()));
    std::optional<QDateTime> at;
    if (parser.isSet(kAt)) {
        at = parseAt(value(parser, kAt));
        if (!at)
            co_return usage(QStringLiteral("\"%1\" is not a time of the form "
                                           "yyyy-MM-dd HH:mm:ss").arg(value(parser, kAt)));
    }

    const QStringList files = arguments.mid(1);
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
            ++conflicts;
            CliOutput::line(preview.oldName() + QStringLiteral(" -> CONFLICT: ")
                            + preview.newName() + QStringLiteral(" exists"));
        } else {
            toApply.append(*entry.item);
            CliOutput::line(preview.oldName() + QStringLiteral(" -> ") + preview.newName());
        }
    }
    if (conflicts > 0)
        status = someFailed;

    if (parser.isSet(kDryRun)) {
        CliOutput::line(QStringLiteral("Dry run: %1 would be dated, %2")
                            .arg(plural(int(toApply.size()), QStringLiteral("file")),
                                 plural(conflicts, QStringLiteral("conflict"))));
        // Nothing was attempted, so only paths that could not be used fail a dry run.
        const bool unusable = std::any_of(entries.begin(), entries.end(),
                                          [](const CliFileItems::Entry &e) { return !e.item; });
        co_return unusable ? someFailed : succeeded;
    }

    ExifService exif;
    int dated = 0;
    int failed = 0;
    const QDateTime written = at.value_or(bucket->defaultDateTime());
    for (const FileItem &item : toApply) {
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            status = someFailed;
            break;
        }
        const DateSyncResult result = co_await dates.applyDate(item, *bucket, at);
        const QString newName = QFileInfo(result.path()).fileName();
        if (!result.success()) {
            ++failed;
            CliOutput::error(item.name() + QStringLiteral(": ")
                             + result.error().value_or(QString()));
        } else if (!co_await exifDateWritten(exif, result.path(), written)) {
            ++failed;
            CliOutput::error(newName + QStringLiteral(": renamed and dated, but its EXIF dates "
                                                      "could not be rewritten"));
        } else {
            ++dated;
            CliOutput::line(QStringLiteral("dated: ") + newName);
        }
    }
    if (failed > 0)
        status = someFailed;
    CliOutput::line(QStringLiteral("Dated %1, %2, %3 failed")
                        .arg(plural(dated, QStringLiteral("file")),
                             plural(conflicts, QStringLiteral("conflict")))
                        .arg(failed));
    co_return status;
}
