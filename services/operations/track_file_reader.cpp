#include "services/operations/track_file_reader.h"

#include "services/operations/gpx_track_reader.h"
#include "services/operations/kml_track_reader.h"
#include "services/operations/location_history_reader.h"
#include "services/operations/nmea_track_reader.h"
#include "services/platform/worker_pool.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarvik {

namespace {

enum class Kind { unknown, xml, json, nmea };

Kind sniff(QFile &file)
{
    const QByteArray head = file.peek(4096);
    qsizetype i = 0;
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
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement())
        return xml.hasError() ? QStringLiteral("not valid XML at line %1: %2")
                                    .arg(xml.lineNumber())
                                    .arg(xml.errorString())
                              : QStringLiteral("no XML element in it");
    const QStringView root = xml.name();
    if (root == u"gpx")
        GpxTrackReader::read(xml, builder);
    else if (root == u"kml")
        KmlTrackReader::read(xml, builder);
    else
        return QStringLiteral("is XML, but neither GPX nor KML (<%1>)").arg(root);
    if (xml.hasError())
        return QStringLiteral("not valid XML at line %1: %2")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    return std::nullopt;
}

QThreadPool &trackReadPool()
{
    static QThreadPool &pool = WorkerPool::bounded(1);
    return pool;
}

std::optional<QString> readInto(const QString &path, TrackBuilder &builder)
{
    QFile file(path);
    if (QFileInfo(path).isDir())
        return QStringLiteral("is a folder");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    switch (sniff(file)) {
    case Kind::xml:
        return readXml(file, builder);
    case Kind::json:
        file.close();
        return LocationHistoryReader::read(path, builder);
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
        if (one.count() == 0)
            return TrackReadResult::failed(QFileInfo(path).fileName()
                                           + QStringLiteral(": holds no positions"));
        builder.add(one.finish());
    }
    return {builder.finish(), {}};
}

QCoro::Task<TrackReadResult> TrackFileReader::read(QStringList paths)
{
    QFuture<TrackReadResult> reading = QtConcurrent::run(
        &trackReadPool(), qOverload<const QStringList &>(&TrackFileReader::readNow), paths);
    co_return co_await reading;
}

} // namespace tarvik
