#include "cli/list_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_output.h"
#include "services/file_service.h"

#include <QFileInfo>

namespace {

const QString kJson = QStringLiteral("json");

QString nameDateText(const FileItem &item)
{
    const std::optional<QDateTime> date = item.fileNameDate();
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
}

void printLine(const FileItem &item)
{
    CliOutput::line(item.name() + QLatin1Char('\t') + item.type() + QLatin1Char('\t')
                    + item.formattedSize() + QLatin1Char('\t')
                    + CliOutput::localText(item.created()) + QLatin1Char('\t')
                    + CliOutput::localText(item.modified()) + QLatin1Char('\t')
                    + nameDateText(item) + QLatin1Char('\t')
                    + (item.hasDateDiscrepancy() ? QStringLiteral("!") : QString()));
}

void printJson(const FileItem &item)
{
    const std::optional<QDateTime> date = item.fileNameDate();
    nlohmann::ordered_json object;
    object["name"] = item.name().toStdString();
    object["path"] = item.path().toStdString();
    object["isDirectory"] = item.isDirectory();
    object["type"] = item.type().toStdString();
    object["size"] = item.size();
    object["created"] = CliOutput::isoLocal(item.created(), true).toStdString();
    object["modified"] = CliOutput::isoLocal(item.modified(), true).toStdString();
    object["fileNameDate"] = date ? nlohmann::ordered_json(
                                        date->toString(QStringLiteral("yyyy-MM-dd")).toStdString())
                                  : nlohmann::ordered_json(nullptr);
    object["dateDiscrepancy"] = item.hasDateDiscrepancy();
    CliOutput::json(object);
}

} // namespace

QString ListCommand::summary() const
{
    return QStringLiteral(
        "Lists a folder as Tarvik shows it.\n"
        "Folders first, then files by name, hidden entries left out. One line per entry,\n"
        "tab-separated: name, type, size, created, modified, the date in the name (or -)\n"
        "and ! when that date disagrees with the created date.");
}

void ListCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The folder to list."));
    parser.addOption(QCommandLineOption(
        kJson, QStringLiteral("One JSON object per line with the raw values (size in bytes, "
                              "times in ISO 8601 local time).")));
}

QCoro::Task<int> ListCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() != 1)
        co_return usage(QStringLiteral("expects exactly one folder"));

    const FileService files;
    const QString folder = CliFileItems::absolutePath(arguments.first());
    if (QFileInfo(folder).isFile()) {
        CliOutput::error(QStringLiteral("%1: is a file, not a folder").arg(arguments.first()));
        co_return someFailed;
    }
    const FileService::Listing listing = co_await files.listDirectory(folder);
    if (listing.error) {
        CliOutput::error(QStringLiteral("%1: %2").arg(arguments.first(), *listing.error));
        co_return someFailed;
    }
    const bool json = parser.isSet(kJson);
    for (const FileItem &item : listing.items)
        json ? printJson(item) : printLine(item);
    co_return succeeded;
}
