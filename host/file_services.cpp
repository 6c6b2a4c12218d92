#include "host/file_services.h"

#include "host/bookmark_record.h"
#include "host/case_twins.h"
#include "host/no_replace_rename.h"
#include "host/system_error.h"
#include "host/trash_info_repair.h"
#include "services/writes/atomic_file.h"
#include "services/writes/file_time_limits.h"
#include "services/writes/journal_file_probe.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/modified_time.h"
#include "services/writes/volume_trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tarvik {

namespace {

// Linux cannot set a file's birth time, so a creation date that did not take
// effect is kept in this record; it is read back in preference to birth time.
const char *const createdRecord = AtomicFile::createdAttribute;

// A creation date read back within this many seconds of the request counts as set.
constexpr double createdTolerance = 1.0;

// Instants far outside what any file system stores (and beyond what a 64-bit
// time_t in nanoseconds could hold) are refused rather than wrapped.
constexpr double maxAbsSeconds = 9.0e15;

struct FileDates
{
    std::optional<double> created;
    std::optional<double> modified;
    std::optional<qint64> modifiedNs;
};

constexpr qint64 nsPerSecond = 1000000000;

double toMilliseconds(std::int64_t seconds, std::uint32_t nanoseconds)
{
    return double(seconds) * 1000.0 + double(nanoseconds) / 1.0e6;
}

std::optional<double> readCreatedRecord(const QByteArray &native)
{
    char value[64];
    const ssize_t len = ::getxattr(native.constData(), createdRecord, value, sizeof value);
    if (len <= 0)
        return std::nullopt;
    bool ok = false;
    const double ms = QByteArray(value, len).toDouble(&ok);
    if (!ok || !std::isfinite(ms))
        return std::nullopt;
    return ms;
}

// Returns 0 or the errno of the failed status query.
int readDates(const QByteArray &native, FileDates &dates)
{
    struct statx stx {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_MTIME | STATX_BTIME, &stx) != 0)
        return errno;
    if (stx.stx_mask & STATX_MTIME) {
        dates.modified = toMilliseconds(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
        dates.modifiedNs = qint64(stx.stx_mtime.tv_sec) * nsPerSecond + stx.stx_mtime.tv_nsec;
    }
    dates.created = readCreatedRecord(native);
    if (!dates.created && (stx.stx_mask & STATX_BTIME))
        dates.created = toMilliseconds(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
    return 0;
}

// Returns 0 or EOVERFLOW for an instant no file system can hold.
int toTimespec(double milliseconds, struct timespec &ts)
{
    double seconds = std::floor(milliseconds / 1000.0);
    if (!(std::fabs(seconds) < maxAbsSeconds))
        return EOVERFLOW;
    double nanoseconds = std::round((milliseconds - seconds * 1000.0) * 1.0e6);
    if (nanoseconds >= 1.0e9) {
        seconds += 1.0;
        nanoseconds -= 1.0e9;
    } else if (nanoseconds < 0.0) {
        seconds -= 1.0;
        nanoseconds += 1.0e9;
    }
    ts.tv_sec = time_t(seconds);
    ts.tv_nsec = long(nanoseconds);
    return 0;
}

// Decimal milliseconds: whole numbers as integers, otherwise to the microsecond.
QByteArray recordText(double milliseconds)
{
    if (milliseconds == std::trunc(milliseconds))
        return QByteArray::number(qint64(milliseconds));
    QByteArray text = QByteArray::number(milliseconds, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    return text;
}

// Returns 0, or the errno of a refused record. A file system without user
// extended attributes (FAT, exFAT, many shares) has no place for the record: the
// step is told once, as the file's other dates were set all the same.
int writeCreatedRecord(const JournalStepHandle &step, const QByteArray &native,
                       double milliseconds)
{
    const QByteArray text = recordText(milliseconds);
    if (::setxattr(native.constData(), createdRecord, text.constData(), size_t(text.size()), 0)
        == 0) {
        AtomicFile::markCreatedRecords(native);
        return 0;
    }
    if (errno != ENOTSUP)
        return errno;
    JournalStepRecorder::instance().notice(
        step, QStringLiteral("Created dates could not be set in %1: its disk keeps no created "
                             "date that can be changed; the other dates were set")
                  .arg(QFileInfo(QFile::decodeName(native)).absolutePath()));
    return 0;
}

ChannelReply systemError(const char *code, int err)
{
    return ChannelReply::error(QString::fromLatin1(code), systemErrorText(err));
}

} // namespace

ChannelReply FileServices::createBookmark(const QString &path)
{
    if (path.isEmpty()) // not the working folder by accident
        return systemError("BOOKMARK_ERROR", ENOENT);
    const QFileInfo info(path);
    const QString absolute = info.isAbsolute() ? path : info.absoluteFilePath();
    const auto native = nativePath(absolute);
    if (!native)
        return systemError("BOOKMARK_ERROR", EINVAL);
    struct stat st {};
    if (::stat(native->constData(), &st) != 0)
        return systemError("BOOKMARK_ERROR", errno);
    BookmarkRecord record;
    record.path = *native;
    record.device = std::uint64_t(st.st_dev);
    record.inode = std::uint64_t(st.st_ino);
    return ChannelReply::success(record.toBase64());
}

ChannelReply FileServices::resolveBookmark(const QString &bookmark)
{
    const auto record = BookmarkRecord::fromBase64(bookmark);
    if (!record)
        return ChannelReply::error(QStringLiteral("INVALID_ARG"),
                                   QStringLiteral("Bookmark data required"));
    struct stat st {};
    if (::stat(record->path.constData(), &st) != 0)
        return systemError("RESOLVE_ERROR", errno);
    // Another item under the remembered name: the caller should remember it anew.
    const bool stale = std::uint64_t(st.st_dev) != record->device
                       || std::uint64_t(st.st_ino) != record->inode;
    return ChannelReply::success(QVariantMap{
        {QStringLiteral("path"), QFile::decodeName(record->path)},
        {QStringLiteral("isStale"), stale},
    });
}

ChannelReply FileServices::renameFile(const JournalStepHandle &step, const QString &oldPath,
                                      const QString &newPath)
{
    return renameFiles(step, {{oldPath, newPath}}).front();
}

QList<ChannelReply> FileServices::renameFiles(const JournalStepHandle &step,
                                              const QList<QPair<QString, QString>> &renames)
{
    QList<ChannelReply> replies(renames.size(), ChannelReply::success());
    std::vector<std::pair<QString, QString>> recorded;
    QList<qsizetype> index;
    for (qsizetype i = 0; i < renames.size(); ++i) {
        if (!nativePath(renames[i].first) || !nativePath(renames[i].second))
            replies[i] = systemError("RENAME_ERROR", EINVAL);
        else {
            recorded.emplace_back(renames[i].first, renames[i].second);
            index.append(i);
        }
    }
    CaseTwins::refuse(recorded, index, replies);
    JournalStepRecorder &journal = JournalStepRecorder::instance();
    const std::vector<JournalStepRecorder::Ticket> tickets =
        journal.beforeRenameAll(step, recorded);
    for (qsizetype k = 0; k < index.size(); ++k) {
        const auto &[oldPath, newPath] = recorded[size_t(k)];
        const JournalStepRecorder::Ticket &ticket = tickets[size_t(k)];
        ChannelReply &reply = replies[index[k]];
        if (ticket.refused) {
            reply = ChannelReply::error(QStringLiteral("RENAME_ERROR"), ticket.error);
        } else if (const int err = NoReplaceRename::move(*nativePath(oldPath),
                                                         *nativePath(newPath));
                   err != 0) {
            journal.abandon(ticket);
            reply = systemError("RENAME_ERROR", err);
        } else {
            reply = ChannelReply::success(newPath);
        }
    }
    return replies;
}

ChannelReply FileServices::setFileDates(const JournalStepHandle &step, const QString &path,
                                        std::optional<double> created,
                                        std::optional<double> modified)
{
    return setFileDatesBatch(step, {{path, created, modified, std::nullopt}}).front();
}

QList<ChannelReply> FileServices::setFileDatesBatch(const JournalStepHandle &step,
                                                    const QList<DatesChange> &changes)
{
    QList<ChannelReply> replies(changes.size(), ChannelReply::success());
    std::vector<JournalStepRecorder::DatesChange> recorded;
    QList<qsizetype> index;
    QList<std::array<struct timespec, 2>> times;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const DatesChange &change = changes[i];
        const auto native = nativePath(change.path);
        if (!native) {
            replies[i] = systemError("SET_DATES_ERROR", EINVAL);
            continue;
        }
        // The creation date comes first. Linux has no call that sets a birth time,
        // so this step can only fail where setting it would: the item cannot be
        // reached or the date cannot be held. The date itself is recorded after.
        if (change.created) {
            struct timespec unused {};
            struct stat st {};
            if (const int err = toTimespec(*change.created, unused); err != 0) {
                replies[i] = systemError("SET_DATES_ERROR", err);
                continue;
            }
            if (::stat(native->constData(), &st) != 0) {
                replies[i] = systemError("SET_DATES_ERROR", errno);
                continue;
            }
        }
        std::array<struct timespec, 2> pair {};
        pair[0].tv_nsec = UTIME_OMIT; // the access time stays as it was (ModifiedTime)
        std::optional<qint64> modifiedNs;
        if (change.modifiedNs) {
            pair[1].tv_sec = time_t(*change.modifiedNs / nsPerSecond);
            pair[1].tv_nsec = long(*change.modifiedNs % nsPerSecond);
            if (pair[1].tv_nsec < 0) {
                pair[1].tv_nsec += nsPerSecond;
                pair[1].tv_sec -= 1;
            }
        } else if (change.modified) {
            if (const int err = toTimespec(*change.modified, pair[1]); err != 0) {
                replies[i] = systemError("SET_DATES_ERROR", err);
                continue;
            }
        }
        // The journal records the very time set, not another rounding of it.
        if (change.modifiedNs || change.modified)
            modifiedNs = qint64(pair[1].tv_sec) * nsPerSecond + pair[1].tv_nsec;
        recorded.push_back({change.path, change.created, change.modified, modifiedNs});
        index.append(i);
        times.append(pair);
    }

    JournalStepRecorder &journal = JournalStepRecorder::instance();
    const std::vector<JournalStepRecorder::Ticket> tickets =
        journal.beforeSetDatesAll(step, recorded);
    for (qsizetype k = 0; k < index.size(); ++k) {
        const JournalStepRecorder::DatesChange &change = recorded[size_t(k)];
        const JournalStepRecorder::Ticket &ticket = tickets[size_t(k)];
        const QByteArray native = *nativePath(change.path);
        ChannelReply &reply = replies[index[k]];
        if (ticket.refused) {
            reply = ChannelReply::error(QStringLiteral("SET_DATES_ERROR"), ticket.error);
            continue;
        }
        if (change.modifiedNs) {
            if (const int err = ModifiedTime::set(native, times[k][1]); err != 0) {
                journal.abandon(ticket);
                reply = systemError("SET_DATES_ERROR", err);
                continue;
            }
        }
        if (change.modifiedNs) {
            // A time outside what the file system stores is kept as another (ext4
            // keeps nothing before 1901-12-13): the history holds the one it kept.
            JournalFileState kept;
            if (JournalFileProbe::probe(QFile::decodeName(native), kept) == 0 && kept.modifiedNs
                && FileTimeLimits::differs(*kept.modifiedNs, *change.modifiedNs))
                journal.settled(ticket, kept);
        }
        if (change.createdMs) {
            FileDates dates;
            if (const int err = readDates(native, dates); err != 0) {
                reply = systemError("SET_DATES_ERROR", err);
                continue;
            }
            const bool applied =
                dates.created
                && std::fabs(*dates.created - *change.createdMs) / 1000.0 <= createdTolerance;
            if (!applied) {
                if (const int err = writeCreatedRecord(step, native, *change.createdMs); err != 0) {
                    reply = systemError("SET_DATES_ERROR", err);
                    continue;
                }
            }
        }
    }
    return replies;
}

ChannelReply FileServices::getFileDates(const QString &path)
{
    const auto native = nativePath(path);
    if (!native)
        return systemError("GET_DATES_ERROR", EINVAL);
    FileDates dates;
    if (const int err = readDates(*native, dates); err != 0)
        return systemError("GET_DATES_ERROR", err);
    QVariantMap result;
    if (dates.created)
        result.insert(QStringLiteral("created"), *dates.created);
    if (dates.modified)
        result.insert(QStringLiteral("modified"), *dates.modified);
    if (dates.modifiedNs)
        result.insert(QStringLiteral("modifiedNs"), qlonglong(*dates.modifiedNs));
    return ChannelReply::success(result);
}

ChannelReply FileServices::stopAccessing(const QString &)
{
    // Linux grants no scoped access, so there is nothing to end.
    return ChannelReply::success();
}

ChannelReply FileServices::moveToTrash(const JournalStepHandle &step, const QString &path)
{
    const auto native = nativePath(path);
    if (!native)
        return systemError("TRASH_ERROR", EINVAL);
    struct stat st {};
    if (::lstat(native->constData(), &st) != 0)
        return systemError("TRASH_ERROR", errno);
    JournalStepRecorder &journal = JournalStepRecorder::instance();
    if (VolumeTrash::serves(path)) {
        // A card's or another disk's item goes to that disk's own Trash: moving it
        // home would copy it across disks.
        const JournalStepRecorder::Ticket ticket = journal.beforeTrash(step, path);
        if (ticket.refused)
            return ChannelReply::error(QStringLiteral("TRASH_ERROR"), ticket.error);
        QString trashed;
        if (const int err = VolumeTrash::moveToTrash(path, trashed); err != 0) {
            journal.abandon(ticket);
            return systemError("TRASH_ERROR", err);
        }
        journal.trashed(ticket, trashed);
        return ChannelReply::success();
    }
    // Qt falls back to the working directory when it cannot set up the home
    // trash (for instance when the data folder does not exist yet): the item
    // would land in "./files" and be reported as trashed. Making sure the home
    // trash exists first leaves Qt only real trash folders to choose from.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return systemError("TRASH_ERROR", ENOENT);
    errno = 0;
    if (!QDir().mkpath(data + QStringLiteral("/Trash")))
        return systemError("TRASH_ERROR", errno != 0 ? errno : EACCES);
    const JournalStepRecorder::Ticket ticket = journal.beforeTrash(step, path);
    if (ticket.refused)
        return ChannelReply::error(QStringLiteral("TRASH_ERROR"), ticket.error);
    QFile item(path);
    if (!item.moveToTrash()) {
        journal.abandon(ticket);
        return ChannelReply::error(QStringLiteral("TRASH_ERROR"), item.errorString());
    }
    journal.trashed(ticket, item.fileName());
    TrashInfoRepair::repair(item.fileName()); // the item's place in the trash
    return ChannelReply::success();
}

} // namespace tarvik
