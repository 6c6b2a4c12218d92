/*
 * Turns a list of files into one track: each is opened, its format judged by its first visible
 * character, and the matching parser fills a TrackBuilder. Every path gets a builder of its own,
 * merged into the common one only after it succeeded, and the first failure ends the whole
 * reading. Between the helpers an optional string carries the reason of a failure, and nothing
 * means success. The asynchronous form runs the same code on a pool thread.
 */
#include "services/operations/track_file_reader.h"

#include "services/operations/bounded_xml_device.h"
#include "services/operations/gpx_track_reader.h"
#include "services/operations/kml_track_reader.h"
#include "services/operations/location_history_reader.h"
#include "services/operations/nmea_track_reader.h"
#include "services/operations/track_input_limits.h"
#include "services/platform/worker_pool.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

enum class Kind { unknown, xml, json, nmea };

Kind sniff(QFile &file)
{
    // Peeking leaves the bytes in the file, so the chosen parser still starts at the very
    // beginning. A file with nothing but white space in these 4096 bytes counts as unknown.
    const QByteArray head = file.peek(4096);
    qsizetype i = 0;
    // The UTF-8 byte order mark is not white space, so the loop below would stop at it.
    if (head.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < head.size() && QChar::isSpace(uchar(head[i])))
        ++i;
    if (i >= head.size())
        return Kind::unknown;
    switch (head[i]) {
    case '<':
        return Kind::xml;
    case '{':
    case '[':
        return Kind::json;
    case '$':
        return Kind::nmea;
    default:
        return Kind::unknown;
    }
}

std::optional<QString> readXml(QFile &file, TrackBuilder &builder)
{
    BoundedXmlDevice device(file, trackLimits::maxPieceBytes);
    QXmlStreamReader xml(&device);
    xml.setEntityExpansionLimit(trackLimits::maxEntityChars);
    // An overrun is asked about first, so that the message names the size limit and not whatever
    // parse error came with it.
    const auto failure = [&]() -> QString {
        if (device.overran())
            return QStringLiteral("a piece of the XML at line %1 runs over %2 MB")
                .arg(device.overrunLine())
                .arg(trackLimits::maxPieceBytes / (1024 * 1024));
        return QStringLiteral("not valid XML at line %1: %2")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    };
    if (!xml.readNextStartElement())
        return xml.hasError() ? failure() : QStringLiteral("no XML element in it");
    // This view is good only until the reader moves on, so it is not used once a format reader has
    // run.
    const QStringView root = xml.name();
    if (root == u"gpx")
        GpxTrackReader::read(xml, builder);
    else if (root == u"kml")
        KmlTrackReader::read(xml, builder);
    else
        return QStringLiteral("is XML, but neither GPX nor KML (<%1>)").arg(root);
    // A logger that died leaves its file cut off; the fixes it wrote before stand.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !device.overran()
        && builder.count() > 0) {
        // Counts as a success, with the place noted for the user. A file cut off before its first
        // fix goes on to the error below.
        builder.noteCutShort(QStringLiteral("line %1").arg(xml.lineNumber()));
        return std::nullopt;
    }
    if (xml.hasError())
        return failure();
    return std::nullopt;
}

QThreadPool &trackReadPool()
{
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

// Opened without waiting (a FIFO named like a track would block the open until
// a writer came) and read only when it is a regular file.
std::optional<QString> openRegular(const QString &path, QFile &file)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Zeroed, so that the folder test below has a defined mode, and says no, when fstat fails.
    struct stat status = {};
    // Asked of the open descriptor and not of the path, so the file checked is the file read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        ::close(fd);
        return folder ? QStringLiteral("is a folder") : QStringLiteral("is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here on the QFile closes the descriptor; only when this open fails must it still be
    // closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> readInto(const QString &path, TrackBuilder &builder)
{
    QFile file;
    if (const std::optional<QString> refused = openRegular(path, file))
        return refused;
    switch (sniff(file)) {
    case Kind::xml:
        return readXml(file, builder);
    case Kind::json:
        return LocationHistoryReader::read(file, builder);
    case Kind::nmea:
        return NmeaTrackReader::read(file, builder);
    case Kind::unknown:
        break;
    }
    return QStringLiteral("is no track log (GPX, KML, NMEA or location-history JSON)");
}

} // namespace

TrackReadResult TrackFileReader::readNow(const QString &path)
{
    return readNow(QStringList{path});
}

TrackReadResult TrackFileReader::readNow(const QStringList &paths)
{
    TrackBuilder builder;
    for (const QString &path : paths) {
        // Each file on its own first: a broken one must add nothing.
        TrackBuilder one;
        if (const std::optional<QString> error = readInto(path, one))
            return TrackReadResult::failed(QFileInfo(path).fileName() + QStringLiteral(": ")
                                           + *error);
        // A file that parses but yields no fix fails the whole reading too, just like a broken
        // one.
        if (one.count() == 0)
            return TrackReadResult::failed(QFileInfo(path).fileName()
                                           + QStringLiteral(": holds no positions"));
        // Must come before finish(), which moves the notes out of the builder.
        one.nameCutShort(QFileInfo(path).fileName());
        // Repeats within the file go here; repeats between files go in the last finish(), where
        // the fix of the path listed first stays.
        builder.add(one.finish());
    }
    return {builder.finish(), {}};
}

QCoro::Task<TrackReadResult> TrackFileReader::read(QStringList paths)
{
    // The worker gets its own copy of the paths. The overload has to be picked by hand, as readNow
    // alone is ambiguous.
    QFuture<TrackReadResult> reading = QtConcurrent::run(
        &trackReadPool(), qOverload<const QStringList &>(&TrackFileReader::readNow), paths);
    co_return co_await reading;
}

} // namespace tarvik
