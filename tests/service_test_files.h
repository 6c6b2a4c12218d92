#pragma once

// Small helpers shared by the service tests: real files in a temporary folder,
// an independent EXIF reader, and the host's view of a file's dates.

#include "models/file_item.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QVariantMap>

#include <optional>

#include <sys/stat.h>

using namespace tarvik;

namespace ServiceTestFiles {

inline bool writeJpeg(const QString &path)
{
    const QFileInfo info(path);
    return !FixtureFiles::makeJpeg(info.path(), info.fileName(), {64, 48}).isEmpty();
}

// exiftool, as a reader that shares no code with ours. Empty when the tag is absent.
inline QString exifTag(const QString &path, const QString &tag)
{
    return QString::fromUtf8(FixtureFiles::exiftoolOutput(
                                 {QStringLiteral("-s3"), QStringLiteral("-n"),
                                  QLatin1Char('-') + tag, path}))
        .trimmed();
}

inline bool exifWrite(const QStringList &assignments, const QString &path)
{
    return FixtureFiles::exiftool(path, assignments);
}

// The host's "getFileDates" answer, in whole milliseconds.
struct HostDates
{
    std::optional<qint64> created;
    std::optional<qint64> modified;
};

inline HostDates hostDates(const QString &path)
{
    const ChannelReply reply = HostFixture::call(QStringLiteral("getFileDates"), path);
    HostDates dates;
    const QVariantMap map = reply.value().toMap();
    if (map.contains(QStringLiteral("created")))
        dates.created = qint64(map.value(QStringLiteral("created")).toDouble());
    if (map.contains(QStringLiteral("modified")))
        dates.modified = qint64(map.value(QStringLiteral("modified")).toDouble());
    return dates;
}

inline qint64 ms(const QDateTime &dateTime)
{
    return dateTime.toMSecsSinceEpoch();
}

// An item for a JPEG that was deleted after it was listed.
inline FileItem vanishedJpeg(const QString &path)
{
    writeJpeg(path);
    const FileItem item = FixtureFiles::itemAt(path);
    QFile::remove(path);
    return item;
}

inline qint64 statusChangeMs(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000;
}

// Asks the host to record the dates; false when it refuses.
inline bool setHostDates(const QString &path, const std::optional<QDateTime> &created,
                         const std::optional<QDateTime> &modified = std::nullopt)
{
    QVariantMap argument{{QStringLiteral("path"), path}};
    if (created)
        argument.insert(QStringLiteral("created"), double(ms(*created)));
    if (modified)
        argument.insert(QStringLiteral("modified"), double(ms(*modified)));
    return HostFixture::call(QStringLiteral("setFileDates"), argument).isSuccess();
}

} // namespace ServiceTestFiles
