/*
 * Lists the visible entries of one folder with size, times and type. scan() checks the path,
 * collects the raw names from the directory stream, then queries each name relative to the open
 * folder. Entries that vanished or may not be queried are left out, while an unexpected error ends
 * the scan with a failure and no entries.
 */
#include "services/directory_scan.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nanoseconds are cut to whole milliseconds: 1 s and 500,999,999 ns give 1500.
qint64 milliseconds(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString systemError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// Closes the stream on every way out of scan(). Copying is disabled because a second owner would
// close it twice.
class DirCloser
{
public:
    explicit DirCloser(DIR *dir) : m_dir(dir) {}
    ~DirCloser()
    {
        if (m_dir)
            closedir(m_dir);
    }
    DirCloser(const DirCloser &) = delete;
    DirCloser &operator=(const DirCloser &) = delete;

private:
    DIR *m_dir;
};

} // namespace

DirectoryScan::Result DirectoryScan::scan(const QString &path)
{
    Result result;
    const QByteArray encodedPath = QFile::encodeName(path);
    struct stat folderStatus;
    if (::stat(encodedPath.constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
        // A folder behind a locked parent is still one the user can reopen through
        // the picker; everything else is simply not there.
        const int error = errno;
        result.failure = encodedPath.isEmpty() || (error != EACCES && error != EPERM)
            ? Failure::Missing
            : Failure::PermissionDenied;
        return result;
    }

    DIR *dir = ::opendir(encodedPath.constData());
    if (!dir) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            result.failure = Failure::PermissionDenied;
        else if (error == ENOENT || error == ENOTDIR)
            result.failure = Failure::Missing;
        else {
            // Only this kind of failure carries a text; the others are told by their value alone.
            result.failure = Failure::Other;
            result.error = systemError(path, error);
        }
        return result;
    }
    DirCloser closer(dir);
    // This descriptor belongs to the stream: it must not be closed separately and is valid only
    // while `closer` lives.
    const int dirFd = ::dirfd(dir);

    // The whole folder is read before any entry is looked at.
    QList<QByteArray> names;
    for (;;) {
        // readdir() returns null both at the end and on an error, and leaves errno alone at the
        // end, so only a cleared errno tells them apart.
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                result.failure = Failure::Other;
                result.error = systemError(path, errno);
                return result;
            }
            break;
        }
        if (entry->d_name[0] == '.')
            continue; // hidden entries, "." and ".." are never listed
        // Copied, because a later readdir() may overwrite the entry.
        names.append(QByteArray(entry->d_name));
    }

    // The root folder keeps its single slash, giving "/a" rather than "//a".
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    result.entries.reserve(names.size());
    constexpr unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    for (const QByteArray &rawName : names) {
        struct statx status;
        // Uses the raw bytes, not the decoded name, so a name that does not decode cleanly is
        // still found. Links are followed, so a link to a folder counts as a directory.
        if (::statx(dirFd, rawName.constData(), AT_STATX_SYNC_AS_STAT, mask, &status) != 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM)
                continue;
            if (error == ENOENT || error == ELOOP) {
                // A broken link or a link loop is listed as the link itself; an entry
                // that vanished since the folder was read is simply gone.
                if (::statx(dirFd, rawName.constData(),
                            AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &status) != 0)
                    continue;
            } else {
                // Drops the entries gathered so far, so a failed scan never returns a partial
                // list.
                result.entries.clear();
                result.failure = Failure::Other;
                result.error = systemError(prefix + QFile::decodeName(rawName), error);
                return result;
            }
        }
        Entry entry;
        entry.name = QFile::decodeName(rawName);
        entry.path = prefix + entry.name;
        entry.size = qint64(status.stx_size);
        entry.modifiedMs = milliseconds(status.stx_mtime);
        entry.changedMs = milliseconds(status.stx_ctime);
        entry.isDirectory = S_ISDIR(status.stx_mode);
        result.entries.append(std::move(entry));
    }
    return result;
}
