#include "services/writes/volume_trash.h"

#include "services/writes/no_replace_rename.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

// The device of the nearest existing folder on the way up from `path`.
bool deviceOf(QString path, dev_t &device)
{
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            return false;
        path = up;
    }
}

// The top of the disk that holds the folder `folder`: the last folder upwards on
// the same device.
QString topOf(const QString &folder)
{
    QString top = QFileInfo(folder).absoluteFilePath();
    struct stat here {};
    if (::stat(QFile::encodeName(top).constData(), &here) != 0)
        return {};
    for (;;) {
        const QString up = QFileInfo(top).absolutePath();
        struct stat above {};
        if (up == top || ::stat(QFile::encodeName(up).constData(), &above) != 0
            || above.st_dev != here.st_dev)
            return top;
        top = up;
    }
}

bool isRealFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder (user-only, as the Trash wants) unless it is there; a link
// in its place is refused, never followed. Returns 0 or an errno.
int makeFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || isRealFolder(path))
        return 0;
    return errno == EEXIST ? ENOTDIR : errno;
}

QStringList candidates(const QString &top)
{
    const QString uid = QString::number(::getuid());
    QStringList trashes;
    // A shared .Trash counts only as the specification has it: a real folder with
    // the sticky bit, so that users cannot take each other's items.
    struct stat shared {};
    const QString sharedPath = top + QStringLiteral("/.Trash");
    if (::lstat(QFile::encodeName(sharedPath).constData(), &shared) == 0 && S_ISDIR(shared.st_mode)
        && (shared.st_mode & S_ISVTX))
        trashes.append(sharedPath + QLatin1Char('/') + uid);
    trashes.append(top + QStringLiteral("/.Trash-") + uid);
    return trashes;
}

// The trash folder for items under `top`, with files/ and info/ made.
QString trashFor(const QString &top, int &err)
{
    err = ENOENT;
    for (const QString &trash : candidates(top)) {
        err = makeFolder(trash);
        if (err == 0)
            err = makeFolder(trash + QStringLiteral("/files"));
        if (err == 0)
            err = makeFolder(trash + QStringLiteral("/info"));
        if (err == 0)
            return trash;
    }
    return {};
}

// The name in the Trash: the item's own, or with a number before its extension
// when an item of that name lies there already.
QString nameInTrash(const QString &name, int attempt)
{
    if (attempt == 0)
        return name;
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const bool hasSuffix = !suffix.isEmpty() && !info.completeBaseName().isEmpty();
    const QString base = hasSuffix ? info.completeBaseName() : name;
    return base + QLatin1Char('.') + QString::number(attempt + 1)
           + (hasSuffix ? QLatin1Char('.') + suffix : QString());
}

// Creates the note of the item exclusively, so that two programs trashing items of
// one name never share it. Returns 0, EEXIST for a name in use, or an errno.
int writeNote(const QString &notePath, const QString &original, const QString &top)
{
    const QByteArray native = QFile::encodeName(notePath);
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0)
        return errno;
    // Relative to the disk's top, as the specification asks of a disk's own Trash,
    // so that the note still holds where the disk is mounted elsewhere.
    const QString relative = QDir(top).relativeFilePath(original);
    const QByteArray note =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(relative, "/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
        + "\n";
    const bool written = ::write(fd, note.constData(), size_t(note.size())) == note.size();
    const int err = written ? 0 : (errno != 0 ? errno : EIO);
    ::close(fd);
    if (err != 0)
        ::unlink(native.constData());
    return err;
}

} // namespace

bool VolumeTrash::serves(const QString &path)
{
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                              + QStringLiteral("/Trash");
    dev_t home = 0;
    dev_t item = 0;
    return deviceOf(homeTrash, home) && deviceOf(QFileInfo(path).absolutePath(), item)
           && home != item;
}

int VolumeTrash::moveToTrash(const QString &path, QString &trashedPath)
{
    const QFileInfo item(path);
    const QString original = item.absoluteFilePath();
    const QString top = topOf(item.absolutePath());
    if (top.isEmpty())
        return ENOENT;
    int err = 0;
    const QString trash = trashFor(top, err);
    if (trash.isEmpty())
        return err;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = nameInTrash(item.fileName(), attempt);
        const QString note = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        err = writeNote(note, original, top);
        if (err == EEXIST)
            continue;
        if (err != 0)
            return err;
        const QString target = trash + QStringLiteral("/files/") + name;
        err = NoReplaceRename::move(QFile::encodeName(original), QFile::encodeName(target));
        if (err == 0) {
            trashedPath = target;
            return 0;
        }
        QFile::remove(note);
        if (err != EEXIST && err != ENOTEMPTY)
            return err;
    }
    return EEXIST;
}

QStringList VolumeTrash::filesFolders(const QString &path)
{
    const QString top = topOf(QFileInfo(path).absolutePath());
    QStringList folders;
    if (top.isEmpty())
        return folders;
    for (const QString &trash : candidates(top))
        folders.append(trash + QStringLiteral("/files"));
    return folders;
}

} // namespace tarvik
