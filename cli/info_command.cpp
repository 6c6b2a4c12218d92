/*
 * Reads dates, position and captions of the given files at the same time and prints them in the
 * order of the arguments. The arguments are first turned into entries, each with a file item or an
 * error; every item gets a reading task in a queue, and a second pass over the same entries takes
 * the results from its front. The two passes must therefore skip exactly the same entries. An
 * entry with an error is reported in its turn and makes the exit status a failure, but the other
 * files are still shown.
 */
#include "cli/info_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_output.h"
#include "services/metadata/exif_service.h"

#include <deque>

namespace tarvik {

namespace {


// An empty field means that no value was obtained or that the read was not tried. The order of the
// fields matters, because readFacts() fills them by position from a PhotoFacts.
struct FileFacts
{
    std::optional<QDateTime> exifDate;
    std::optional<CaptureTime> capture;
    std::optional<GpsLocation> gps;
    std::optional<ImageMetadata> metadata;
};

// All facts of one file: a JPEG's from one look at its head, any other file's
// (or a JPEG whose head could not be read) by separate reads.
QCoro::Task<FileFacts> readFacts(ExifService &exif, FileItem item)
{
    // The item is a parameter by value, so the coroutine keeps its own copy across every
    // suspension. The service is only referenced and must outlive the task.
    if (item.isImage()) {
        QCoro::Task<std::optional<PhotoFacts>> reading = exif.readPhotoFacts(item.path());
        if (const std::optional<PhotoFacts> photo = co_await reading)
            co_return FileFacts{photo->date, photo->capture, photo->gps, photo->metadata};
    }
    FileFacts facts;
    // A file that is no image skips the three EXIF reads and leaves those fields empty, but its
    // title, caption and description are still read below.
    if (item.isImage()) {
        facts.exifDate = co_await exif.readDateTimeOriginal(item.path());
        facts.capture = co_await exif.readCaptureTime(item.path());
        facts.gps = co_await exif.readGpsLocation(item.path());
    }
    facts.metadata = co_await exif.readImageMetadata(item.path());
    co_return facts;
}

// One decimal is kept: 35.26 becomes "35.3 m" and 12 becomes "12.0 m".
QString altitudeText(double metres)
{
    return QString::number(metres, 'f', 1) + QStringLiteral(" m");
}

// The heading is the argument as the user typed it, whereas printJson() gives the item's path.
// Missing values show as a dash, but a title that is present and empty prints as nothing.
void printText(const FileItem &item, const QString &argument, const FileFacts &facts)
{
    const auto orDash = [](const std::optional<QString> &text) {
        return text ? *text : QStringLiteral("-");
    };
    QString gps = QStringLiteral("-");
    if (facts.gps) {
        gps = facts.gps->label() + QStringLiteral(" (") + facts.gps->dmsLabel() + QLatin1Char(')');
        if (facts.gps->altitude())
            gps += QStringLiteral(", altitude ") + altitudeText(*facts.gps->altitude());
    }
    const ImageMetadata metadata = facts.metadata.value_or(ImageMetadata{});
    CliOutput::line(argument);
    CliOutput::line(QStringLiteral("  Created:     ") + CliOutput::localText(item.created()));
    CliOutput::line(QStringLiteral("  Modified:    ") + CliOutput::localText(item.modified()));
    QString exifDate = QStringLiteral("-");
    // The capture time is preferred, and the plain EXIF date is used only without it. printJson()
    // differs: its exifDate comes from the plain date alone, and the capture time supplies just
    // the offset.
    if (facts.capture)
        exifDate = facts.capture->displayText();
    else if (facts.exifDate)
        exifDate = CliOutput::localText(*facts.exifDate);
    CliOutput::line(QStringLiteral("  EXIF date:   ") + exifDate);
    CliOutput::line(QStringLiteral("  GPS:         ") + gps);
    CliOutput::line(QStringLiteral("  Title:       ") + orDash(metadata.headline));
    CliOutput::line(QStringLiteral("  Caption:     ") + orDash(metadata.caption));
    CliOutput::line(QStringLiteral("  Description: ") + orDash(metadata.description));
}

// Every key is written for every file, with null for a missing date, offset or position, so a
// reader of the output can count on the same keys each time.
void printJson(const FileItem &item, const FileFacts &facts)
{
    nlohmann::ordered_json object;
    object["path"] = item.path().toStdString();
    object["created"] = CliOutput::isoLocal(item.created(), false).toStdString();
    object["modified"] = CliOutput::isoLocal(item.modified(), false).toStdString();
    object["exifDate"] = facts.exifDate
        ? nlohmann::ordered_json(CliOutput::isoLocal(*facts.exifDate, false).toStdString())
        : nlohmann::ordered_json(nullptr);
    const std::optional<int> offset = facts.capture ? facts.capture->offsetSeconds() : std::nullopt;
    // The test is for presence, not for the number, so an offset of 0 seconds is written as a zone
    // and does not become null. Nine hours are 32400 seconds, the +09:00 of the help text.
    object["exifOffset"] = offset
        ? nlohmann::ordered_json(CaptureTime::offsetText(*offset).toStdString())
        : nlohmann::ordered_json(nullptr);
    if (facts.gps) {
        nlohmann::ordered_json gps;
        gps["latitude"] = facts.gps->latitude();
        gps["longitude"] = facts.gps->longitude();
        // An altitude of 0 metres is likewise a value and stays a number; null means that the
        // position has none.
        gps["altitude"] = facts.gps->altitude() ? nlohmann::ordered_json(*facts.gps->altitude())
                                                : nlohmann::ordered_json(nullptr);
        gps["label"] = facts.gps->label().toStdString();
        gps["dmsLabel"] = facts.gps->dmsLabel().toStdString();
        object["gps"] = gps;
    } else {
        object["gps"] = nullptr;
    }
    const ImageMetadata metadata = facts.metadata.value_or(ImageMetadata{});
    object["title"] = CliOutput::text(metadata.headline);
    object["caption"] = CliOutput::text(metadata.caption);
    object["description"] = CliOutput::text(metadata.description);
    CliOutput::json(object);
}

} // namespace

QString InfoCommand::summary() const
{
    return QStringLiteral(
        "Shows what Tarvik reads from files.\n"
        "Created and modified times, the EXIF capture date, the GPS position and the\n"
        "title, caption and description.");
}

void InfoCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The files to show."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(
        kJson, QStringLiteral("One JSON object per file with the keys path, created, modified, "
                              "exifDate (yyyy-MM-ddTHH:mm:ss as the camera wrote it), exifOffset "
                              "(its zone, +09:00, or null), gps, title, caption "
                              "and description.")));
}

QCoro::Task<int> InfoCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.isEmpty())
        co_return usage(QStringLiteral("expects at least one file"));
    const bool json = parser.isSet(kJson);

    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments, false);
    // Declared before the queue, so it is destroyed after the tasks that hold a reference to it.
    ExifService exif;
    // Every file's reads start at once, so that the files of a long list are read
    // side by side on the service's worker pool.
    std::deque<QCoro::Task<FileFacts>> pending;
    // Only entries with an item get a task. For A, a missing file and B the queue holds two tasks,
    // A's and B's.
    for (const CliFileItems::Entry &entry : entries) {
        if (entry.item)
            pending.push_back(readFacts(exif, *entry.item));
    }

    int status = succeeded;
    for (const CliFileItems::Entry &entry : entries) {
        // Nothing was queued for this entry, so nothing may be taken from the queue: popping here
        // would give B's facts to the wrong file and leave the last file without a task.
        if (!entry.item) {
            CliOutput::error(entry.error);
            status = someFailed;
            continue;
        }
        // The queue owns the task, so its result must be taken before the pop destroys it. Later
        // files may finish earlier; their results wait in the queue until their turn.
        const FileFacts facts = co_await pending.front();
        pending.pop_front();
        json ? printJson(*entry.item, facts) : printText(*entry.item, entry.argument, facts);
    }
    co_return status;
}

} // namespace tarvik
