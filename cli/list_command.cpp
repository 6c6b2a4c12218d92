/*
 * Lists one folder as tab-separated lines or as JSON objects, in the order in which the file
 * service returns the entries. Both forms work on the raw scan entries and share one LocalClock,
 * which turns their millisecond times into local time, and both take the name's date and the
 * discrepancy mark from the same two helpers. Text lines are gathered in a buffer and written in
 * large pieces, while JSON objects are handed to the output one by one.
 */
#include "cli/list_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_output.h"
#include "models/local_clock.h"
#include "services/operations/file_service.h"

#include <QFileInfo>

namespace tarvik {

namespace {


// The output goes out in pieces of about this size: one write for many lines.
constexpr size_t kChunk = 64 * 1024;

// Gives only the day, even if the date found in the name carries a time, and no value if the name
// has no date.
std::optional<QString> nameDateText(const QString &name)
{
    const std::optional<QDateTime> date = FileItem::fileNameDateOf(name);
    if (!date)
        return std::nullopt;
    return date->toString(QStringLiteral("yyyy-MM-dd"));
}

// The test of the first character also spares names such as "IMG_0001.jpg" the clock conversion.
// If the creation time cannot be converted, a null date is compared in its place.
bool hasDiscrepancy(const DirectoryScan::Entry &entry, LocalClock &clock)
{
    // Only a name that starts with a date has one to disagree with.
    if (entry.name.isEmpty() || !entry.name.front().isDigit())
        return false;
    const auto created = clock.wallTime(entry.creationMs());
    return FileItem::hasDateDiscrepancy(entry.name, created ? created->date() : QDate());
}

// A name as one field of one line: the control characters that would break the
// line or the columns (a newline, a tab) are written as escapes.
void appendName(std::string &out, const QString &name)
{
    static const char hex[] = "0123456789abcdef";
    // Start of the stretch that has not been copied yet. Ordinary characters are copied in whole
    // stretches, so a surrogate pair is never split between two conversions to UTF-8.
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool breaks = c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
        // The backslash is escaped too; otherwise a name with a real newline and one with a
        // backslash followed by "n" would print the same.
        if (!breaks && c != u'\\')
            continue;
        CliOutput::appendUtf8(out, QStringView(name).mid(from, i - from));
        from = i + 1;
        switch (c) {
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\\': out += "\\\\"; break;
        default:
            // Two hex digits are enough below 0x100: for 0x1B the high half gives "1" and the low
            // half "b", so the name shows \x1b. The only larger characters that get here are
            // 0x2028 and 0x2029.
            if (c < 0x100) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += c == 0x2028 ? "\\u2028" : "\\u2029";
            }
        }
    }
    // Copies what follows the last escape, which is the whole name if nothing was escaped.
    CliOutput::appendUtf8(out, QStringView(name).mid(from));
}

// Writes seven fields with six tabs between them. A script that splits on tabs relies on this
// number, and appendName() protects it by escaping tabs inside names.
void appendLine(std::string &out, const DirectoryScan::Entry &entry, LocalClock &clock)
{
    appendName(out, entry.name);
    out += '\t';
    CliOutput::appendUtf8(out, FileItem::typeOf(entry.name, entry.isDirectory));
    out += '\t';
    CliOutput::appendUtf8(out, FileItem::formattedSizeOf(entry.size, entry.isDirectory));
    out += '\t';
    CliOutput::appendLocal(out, entry.creationMs(), clock, ' ', false);
    out += '\t';
    CliOutput::appendLocal(out, entry.modifiedMs, clock, ' ', false);
    out += '\t';
    if (const auto date = nameDateText(entry.name))
        CliOutput::appendUtf8(out, *date);
    else
        out += '-';
    out += '\t';
    // The tab before this field is written either way, so a line without a mark ends in a tab and
    // still has seven fields.
    if (hasDiscrepancy(entry, clock))
        out += '!';
    out += '\n';
}

// Unlike the text line, this gives the name without appendName(), since the JSON library does its
// own escaping, and the size as the raw number.
void printJson(const DirectoryScan::Entry &entry, LocalClock &clock)
{
    const auto localIso = [&clock](qint64 msecs) {
        std::string text;
        CliOutput::appendLocal(text, msecs, clock, 'T', true);
        return text;
    };
    const std::optional<QString> date = nameDateText(entry.name);
    nlohmann::ordered_json object;
    object["name"] = entry.name.toStdString();
    object["path"] = entry.path.toStdString();
    object["isDirectory"] = entry.isDirectory;
    object["type"] = FileItem::typeOf(entry.name, entry.isDirectory).toStdString();
    object["size"] = entry.size;
    object["created"] = localIso(entry.creationMs());
    object["modified"] = localIso(entry.modifiedMs);
    object["fileNameDate"] = CliOutput::text(date);
    object["dateDiscrepancy"] = hasDiscrepancy(entry, clock);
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
    // A file is turned away here with its own message before a listing is tried. Messages name the
    // folder as typed, not the absolute path used for the lookup.
    if (QFileInfo(folder).isFile()) {
        CliOutput::error(QStringLiteral("%1: is a file, not a folder").arg(arguments.first()));
        co_return someFailed;
    }
    const FileService::EntryListing listing = co_await files.listEntries(folder);
    // A notice alone does not end the run: it is reported, and the entries are still listed with a
    // successful status. Only an error stops the command.
    if (!listing.notice.isEmpty())
        CliOutput::error(listing.notice);
    if (listing.error) {
        CliOutput::error(QStringLiteral("%1: %2").arg(arguments.first(), *listing.error));
        co_return someFailed;
    }
    // Dates are converted here, on a clock that keeps the zone's offset between
    // transitions, rather than as date-times in the listing.
    LocalClock clock;
    if (parser.isSet(kJson)) {
        for (const DirectoryScan::Entry &entry : listing.entries)
            printJson(entry, clock);
        co_return succeeded;
    }
    std::string out;
    // The buffer is below 65536 bytes before each line is added, so with 4096 bytes to spare a
    // line of up to that length fits without growing it.
    out.reserve(kChunk + 4096);
    for (const DirectoryScan::Entry &entry : listing.entries) {
        appendLine(out, entry, clock);
        // The size is tested after a whole line, so no line is divided between two writes.
        if (out.size() >= kChunk) {
            CliOutput::write(out);
            out.clear();
        }
    }
    // Writes the lines left over since the last full piece; without this a short folder would
    // print nothing.
    CliOutput::write(out);
    co_return succeeded;
}

} // namespace tarvik
