/*
 * Asks statvfs for the mount flags of a path's file system and words the refusal for the first
 * path found on a read-only one.
 */
#include "services/writes/read_only_disk.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace tarvik {

bool ReadOnlyDisk::holds(const QString &path)
{
    struct statvfs fs {};
    // A path statvfs cannot query, such as a missing one, counts as not read-only.
    return ::statvfs(QFile::encodeName(path).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY);
}

QString ReadOnlyDisk::refusal(const QString &folder)
{
    return QStringLiteral("%1 is on a read-only disk (locked, or mounted read-only): nothing "
                          "there was changed")
        .arg(folder);
}

std::optional<QString> ReadOnlyDisk::refusalFor(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (holds(path))
            return refusal(QFileInfo(path).absolutePath());
    }
    return std::nullopt;
}

} // namespace tarvik
