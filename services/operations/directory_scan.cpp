#include "services/operations/directory_scan.h"

#include "models/local_calendar.h"
#include "services/writes/atomic_file.h"
#include "services/writes/leftover_files.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <numeric>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tarvik {

namespace {

qint64 milliseconds(const struct statx_timestamp &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The creation date Tarvik recorded where the file system could not take it
// (decimal milliseconds); nothing when there is none or it is not a sane instant.
// Fractions of a millisecond are cut off, as for every creation date the host gives.
std::optional<qint64> createdRecord(const char *path)
{
    char value[64];
    const ssize_t length = ::getxattr(path, AtomicFile::createdAttribute, value, sizeof value - 1);
    if (length <= 0)
        return std::nullopt;
    value[length] = '\0';
    char *end = nullptr;
    const double ms = std::strtod(value, &end);
    if (end != value + length || !std::isfinite(ms) || std::fabs(ms) > 8.64e15)
        return std::nullopt;
    return qint64(std::trunc(ms));
}

QString systemError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

constexpr qsizetype kTwoThreadsFrom = 2000;

struct StatBatch
{
    QList<DirectoryScan::Entry> entries;
    QList<QString> keys; // lower-case names, for sorting
    int error = 0;       // a failure that ends the listing, at names[errorIndex]
    qsizetype errorIndex = 0;
};

// One status query (following links) and one read of the creation record for each
// of names[begin, end).
StatBatch statRange(int dirFd, const QByteArray &folder, const DirectoryScan::Names &names,
                    qsizetype begin, qsizetype end, bool records)
{
    StatBatch batch;
    batch.entries.reserve(end - begin);
    batch.keys.reserve(end - begin);
    constexpr unsigned mask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    // The record is read by full path (there is no directory-relative form), built
    // in one buffer that only grows.
    std::string fullPath(folder.constData(), size_t(folder.size()));
    const size_t folderLength = fullPath.size();
    for (qsizetype i = begin; i < end; ++i) {
        const QByteArray &rawName = names.names[i];
        struct statx status;
        bool dangling = false;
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
                dangling = true;
            } else {
                batch.error = error;
                batch.errorIndex = i;
                return batch;
            }
        }
        DirectoryScan::Entry entry;
        entry.nameIndex = i;
        entry.name = names.texts[i];
        entry.path.reserve(names.folder.size() + entry.name.size());
        entry.path += names.folder;
        entry.path += entry.name;
        entry.size = qint64(status.stx_size);
        entry.modifiedMs = milliseconds(status.stx_mtime);
        entry.changedMs = milliseconds(status.stx_ctime);
        // A link that leads nowhere has no creation date of its own to report.
        if (!dangling) {
            fullPath.resize(folderLength);
            fullPath.append(rawName.constData(), size_t(rawName.size()));
            if (records)
                entry.createdMs = createdRecord(fullPath.c_str());
            if (!entry.createdMs && (status.stx_mask & STATX_BTIME))
                entry.createdMs = milliseconds(status.stx_btime);
        }
        entry.isDirectory = S_ISDIR(status.stx_mode);
        batch.keys.append(entry.name.toLower());
        batch.entries.append(std::move(entry));
    }
    return batch;
}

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

DirectoryScan::Names DirectoryScan::readNames(const QString &path)
{
    Names result;
    result.folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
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
            result.failure = Failure::Other;
            result.error = systemError(path, error);
        }
        return result;
    }
    DirCloser closer(dir);
    for (;;) {
        errno = 0;
        const struct dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                result.names.clear();
                result.failure = Failure::Other;
                result.error = systemError(path, errno);
            }
            break;
        }
        if (entry->d_name[0] == '.') {
            if (LeftoverFiles::looksLikeOurs(entry->d_name))
                result.leftovers.append(QByteArray(entry->d_name));
            continue; // hidden entries, "." and ".." are never listed
        }
        result.names.append(QByteArray(entry->d_name));
    }
    // Qt reads file names as UTF-8 on Linux: the plain decoder gives what
    // QFile::decodeName gives, without setting up a locale decoder for every name.
    result.texts.reserve(result.names.size());
    for (const QByteArray &name : result.names)
        result.texts.append(QString::fromUtf8(name));
    return result;
}

DirectoryScan::Result DirectoryScan::statEntries(const Names &names)
{
    Result result;
    const QByteArray folder = QFile::encodeName(names.folder);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        // The folder went away (or was locked) after it was read.
        const int error = errno;
        result.failure = error == EACCES || error == EPERM ? Failure::PermissionDenied
                                                           : Failure::Missing;
        return result;
    }

    // Creation records are read only where Tarvik has left one (AtomicFile
    // marks the folder): elsewhere that read would double the listing's cost.
    const bool records =
        ::getxattr(folder.constData(), AtomicFile::createdMarkAttribute, nullptr, 0) > 0;
    // A large folder's second half is queried on a thread of its own; the kernel
    // answers both halves at once on a machine with two cores or more.
    const qsizetype count = names.names.size();
    qsizetype half = count >= kTwoThreadsFrom ? count / 2 : count;
    StatBatch second;
    std::thread helper;
    if (half < count) {
        try {
            helper = std::thread(
                [&] { second = statRange(dirFd, folder, names, half, count, records); });
        } catch (const std::system_error &) {
            half = count; // no thread to be had: all on this one
        }
    }
    StatBatch first = statRange(dirFd, folder, names, 0, half, records);
    if (helper.joinable())
        helper.join();
    ::close(dirFd);
    // The earlier entry's failure, as one pass in order would have met it first.
    for (const StatBatch *batch : {&first, &second}) {
        if (batch->error != 0) {
            result.failure = Failure::Other;
            result.error = systemError(names.folder + names.texts[batch->errorIndex],
                                       batch->error);
            return result;
        }
    }
    result.entries = std::move(first.entries);
    result.entries.append(std::move(second.entries));
    QList<QString> keys = std::move(first.keys);
    keys.append(std::move(second.keys));

    // Folders first, then by lower-case name in UTF-16 code units.
    QList<qsizetype> order(result.entries.size());
    std::iota(order.begin(), order.end(), 0);
    const QList<Entry> &entries = result.entries;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (entries[a].isDirectory != entries[b].isDirectory)
            return entries[a].isDirectory;
        return QString::compare(keys[a], keys[b], Qt::CaseSensitive) < 0;
    });
    QList<Entry> sorted;
    sorted.reserve(order.size());
    for (const qsizetype i : order)
        sorted.append(std::move(result.entries[i]));
    result.entries = std::move(sorted);
    return result;
}

QList<FileItem> DirectoryScan::items(const QList<Entry> &entries)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<FileItem> items;
    items.reserve(entries.size());
    for (const Entry &entry : entries) {
        // A file not written to since it was made has one date twice; converting a
        // date is most of what making an item costs.
        const QDateTime modified = LocalCalendar::fromEpochMilliseconds(entry.modifiedMs, zone);
        const QDateTime created = entry.creationMs() == entry.modifiedMs
            ? modified
            : LocalCalendar::fromEpochMilliseconds(entry.creationMs(), zone);
        items.append(FileItem(entry.path, entry.name, entry.size, created, modified,
                              entry.isDirectory));
    }
    return items;
}

} // namespace tarvik
