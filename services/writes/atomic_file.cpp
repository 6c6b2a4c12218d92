#include "services/writes/atomic_file.h"

#include "services/writes/file_attributes.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/leftover_files.h"
#include "services/writes/no_replace_rename.h"
#include "services/writes/system_error.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvik {

namespace {

qint64 changedNsOf(const struct stat &st)
{
    return qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The original must be a regular file the user may write; reads its status. A
// link is never followed here: the caller resolved the one the user named.
AtomicFile::Result checkNative(const QByteArray &native, struct stat &st, bool &missing)
{
    missing = false;
    if (::lstat(native.constData(), &st) != 0) {
        missing = errno == ENOENT;
        return {false, systemError(errno)};
    }
    if (S_ISLNK(st.st_mode))
        return {false, QStringLiteral("it is a symbolic link")};
    if (!S_ISREG(st.st_mode))
        return {false, QStringLiteral("Not a regular file")};
    // The superuser passes every access test, yet a file or folder without any
    // write bit was still marked read-only by its owner; respect that too. Tested
    // first so that everyone is told the same reason.
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((st.st_mode & anyWrite) == 0)
        return {false, QStringLiteral("The file is read-only")};
    if (::access(native.constData(), W_OK) != 0)
        return {false, systemError(errno)};
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(native)).absolutePath());
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0)
        return {false, systemError(errno)};
    if (::access(folder.constData(), W_OK) != 0)
        return {false, systemError(errno)};
    if ((folderStat.st_mode & anyWrite) == 0)
        return {false, QStringLiteral("The folder is read-only")};
    return {true, {}};
}

// Gives the replacement the original's owner (where allowed), mode, extended
// attributes with the ACL, and creation date: the one Tarvik recorded for it, else
// the file system's birth time of the original, which the replacement (a new
// file) would otherwise lose.
AtomicFile::Result carryOverTo(int fd, const QByteArray &native, const struct stat &st)
{
    // Only root may give a file away; for everyone else the new file is already theirs.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        return {false, systemError(errno)};
    // After the mode, so that an ACL's mask is the original's and not its group's rights.
    if (const int err = FileAttributes::copy(native, fd); err != 0)
        return {false, err == ENOENT ? AtomicFile::changedMeanwhile() : systemError(err)};
    char value[64];
    const ssize_t len = ::lgetxattr(native.constData(), AtomicFile::createdAttribute, value,
                                    sizeof value);
    struct statx stx {};
    if (len <= 0 && ::statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &stx) == 0
        && (stx.stx_mask & STATX_BTIME)) {
        // Whole milliseconds, the record's form.
        const QByteArray born = QByteArray::number(qint64(stx.stx_btime.tv_sec) * 1000
                                                   + stx.stx_btime.tv_nsec / 1000000);
        if (::fsetxattr(fd, AtomicFile::createdAttribute, born.constData(),
                        size_t(born.size()), 0)
            == 0)
            AtomicFile::markCreatedRecords(native);
    } else if (len > 0) {
        AtomicFile::markCreatedRecords(native);
    }
    return {true, {}};
}

bool stillAsRead(const struct stat &now, const AtomicFile::Target &target)
{
    return S_ISREG(now.st_mode) && quint64(now.st_dev) == target.device
           && quint64(now.st_ino) == target.inode && qint64(now.st_size) == target.size
           && changedNsOf(now) == target.changedNs;
}

// The name a link the user named stands for; other paths stay as they are.
AtomicFile::Result resolveNamed(QByteArray &native, AtomicFile::Links links)
{
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {true, {}};
    if (links == AtomicFile::Links::Refuse)
        return {false, QStringLiteral("it is a symbolic link")};
    char *resolved = ::realpath(native.constData(), nullptr);
    if (!resolved)
        return {false, systemError(errno)};
    native = QByteArray(resolved);
    std::free(resolved);
    return {true, {}};
}

// A name that went away between the check and the exchange was moved or deleted
// by another program: that is the failure, not the system's "no such file".
QString changedOr(int err)
{
    return err == ENOENT ? AtomicFile::changedMeanwhile() : systemError(err);
}

// The original's other hard links keep its old content once the replacement takes
// its name: the user is told, as the change made this name a file of its own.
void noteSplitLinks(const JournalStepHandle &step, const QByteArray &native,
                    const struct stat &original)
{
    if (original.st_nlink <= 1)
        return;
    const qint64 others = qint64(original.st_nlink) - 1;
    JournalStepRecorder::instance().notice(
        step,
        QStringLiteral("%1: %2 other hard link%3 of it keep%4 the old content; this name is a "
                       "file of its own now")
            .arg(QFile::decodeName(native))
            .arg(others)
            .arg(others == 1 ? QString() : QStringLiteral("s"))
            .arg(others == 1 ? QStringLiteral("s") : QString()));
}

// Holds an advisory lock on the original while its replacement takes its place, so
// that two Tarvik processes never both pass the check below before either renames.
class OriginalLock
{
public:
    explicit OriginalLock(const QByteArray &native)
        : m_fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~OriginalLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OriginalLock(const OriginalLock &) = delete;
    OriginalLock &operator=(const OriginalLock &) = delete;

private:
    int m_fd;
};

} // namespace

AtomicFile::Result AtomicFile::replace(const JournalStepHandle &step, const QString &path,
                                       const std::function<bool(QIODevice &)> &write,
                                       Links links, int readFd)
{
    Target target;
    if (Result check = checkTarget(path, target, links, readFd); !check.ok)
        return check;
    const QFileInfo info(QFile::decodeName(target.native));
    LeftoverFiles::sweepBeforeWriting(step, info.absolutePath());
    QTemporaryFile out(LeftoverFiles::temporaryTemplate(info.absolutePath()));
    if (!out.open())
        return {false, out.errorString()};
    if (!write(out))
        return {false, QStringLiteral("Could not write the new content")};
    if (!out.flush())
        return {false, out.errorString()};
    if (Result kept = carryOver(out.handle(), target); !kept.ok)
        return kept;
    if (::fsync(out.handle()) != 0)
        return {false, systemError(errno)};
    // The undo journal reads the finished replacement through its descriptor.
    const JournalStepRecorder::Ticket ticket = JournalStepRecorder::instance().beforeReplace(
        step, info.filePath(), QStringLiteral("/proc/self/fd/%1").arg(out.handle()));
    if (ticket.refused)
        return {false, ticket.error};
    const Result committed = commitOver(step, QFile::encodeName(out.fileName()), target);
    if (!committed.ok) {
        JournalStepRecorder::instance().abandon(ticket);
        return committed;
    }
    out.setAutoRemove(false); // it is the original now
    return committed;
}

AtomicFile::Result AtomicFile::editCopy(const JournalStepHandle &step, const QString &path,
                                        const std::function<bool(const QString &)> &edit)
{
    QByteArray named = QFile::encodeName(path);
    if (Result resolved = resolveNamed(named, Links::FollowNamed); !resolved.ok)
        return resolved;
    const QString real = QFile::decodeName(named);
    // Opened first, so that the copy and the check below are of the same file.
    const int in = ::open(named.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return {false, systemError(errno)};
    QFile original;
    if (!original.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(in);
        return {false, original.errorString()};
    }
    Target target;
    if (Result check = checkTarget(real, target, Links::Refuse, in); !check.ok)
        return check;

    const QFileInfo info(real);
    LeftoverFiles::sweepBeforeWriting(step, info.absolutePath());
    QTemporaryFile copy(LeftoverFiles::temporaryTemplate(info.absolutePath()));
    if (!copy.open())
        return {false, copy.errorString()};
    QByteArray chunk;
    while (!(chunk = original.read(1 << 20)).isEmpty()) {
        if (copy.write(chunk) != chunk.size())
            return {false, copy.errorString()};
    }
    if (original.error() != QFileDevice::NoError)
        return {false, original.errorString()};
    original.close();
    if (!copy.flush())
        return {false, copy.errorString()};
    copy.close();

    if (!edit(copy.fileName()))
        return {false, QStringLiteral("Could not write the new content")};

    // The library closed its own handle; reopen to flush and carry attributes over.
    const QByteArray tempNative = QFile::encodeName(copy.fileName());
    const int fd = ::open(tempNative.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {false, systemError(errno)};
    Result kept = carryOver(fd, target);
    if (kept.ok && ::fsync(fd) != 0)
        kept = {false, systemError(errno)};
    ::close(fd);
    if (!kept.ok)
        return kept;
    const JournalStepRecorder::Ticket ticket =
        JournalStepRecorder::instance().beforeReplace(step, real, copy.fileName());
    if (ticket.refused)
        return {false, ticket.error};
    const Result committed = commitOver(step, tempNative, target);
    if (!committed.ok) {
        JournalStepRecorder::instance().abandon(ticket);
        return committed;
    }
    copy.setAutoRemove(false); // it is the original now
    return committed;
}

AtomicFile::Result AtomicFile::writeOwn(const JournalStepHandle &step, const QString &folder,
                                        const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return {false, QStringLiteral("a symbolic link is in its place; it was left alone")};
        if (!S_ISREG(st.st_mode))
            return {false, QStringLiteral("something that is not a file is in its place")};
        return replace(
            step, path, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); },
            Links::Refuse);
    }
    if (errno != ENOENT)
        return {false, systemError(errno)};
    // A new file: written beside its final name and moved into place without
    // replacing anything, so a reader never sees half of it and nothing that
    // appeared meanwhile is written over or through.
    LeftoverFiles::sweepBeforeWriting(step, folder);
    QTemporaryFile out(LeftoverFiles::temporaryTemplate(folder));
    if (!out.open())
        return {false, out.errorString()};
    if (out.write(bytes) != bytes.size() || !out.flush())
        return {false, out.errorString()};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out.handle(), 0666 & ~mask) != 0 || ::fsync(out.handle()) != 0)
        return {false, systemError(errno)};
    // Recorded first, so that undoing the step takes the new file away again.
    JournalStepRecorder &journal = JournalStepRecorder::instance();
    const JournalStepRecorder::Ticket ticket = journal.beforeCreate(step, path, out.fileName());
    if (ticket.refused)
        return {false, ticket.error};
    if (const int err = NoReplaceRename::move(QFile::encodeName(out.fileName()), native);
        err != 0) {
        journal.abandon(ticket);
        return {false, err == EEXIST ? QStringLiteral("another file took its place meanwhile")
                                     : systemError(err)};
    }
    out.setAutoRemove(false);
    return {true, {}};
}

void AtomicFile::markCreatedRecords(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/")
                                                                       : native.left(slash);
    if (::getxattr(folder.constData(), createdMarkAttribute, nullptr, 0) > 0)
        return;
    ::setxattr(folder.constData(), createdMarkAttribute, "1", 1, 0);
}

QString AtomicFile::changedMeanwhile()
{
    return QStringLiteral("changed by another program meanwhile");
}

AtomicFile::Result AtomicFile::checkTarget(const QString &path, Target &target, Links links,
                                           int readFd)
{
    target.native = QFile::encodeName(path);
    if (Result resolved = resolveNamed(target.native, links); !resolved.ok)
        return resolved;
    struct stat st {};
    bool missing = false;
    Result check = checkNative(target.native, st, missing);
    // The caller holds the file it read open; its name gone now means another
    // program moved or deleted it since.
    if (missing && readFd >= 0)
        return {false, changedMeanwhile()};
    if (check.ok && readFd >= 0) {
        struct stat read {};
        if (::fstat(readFd, &read) != 0)
            return {false, systemError(errno)};
        if (read.st_dev != st.st_dev || read.st_ino != st.st_ino)
            return {false, changedMeanwhile()};
        st = read;
    }
    target.mode = st.st_mode;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    target.device = quint64(st.st_dev);
    target.inode = quint64(st.st_ino);
    target.size = qint64(st.st_size);
    target.changedNs = changedNsOf(st);
    return check;
}

AtomicFile::Result AtomicFile::carryOver(int fd, const Target &target)
{
    struct stat st {};
    st.st_mode = mode_t(target.mode);
    st.st_uid = uid_t(target.owner);
    st.st_gid = gid_t(target.group);
    return carryOverTo(fd, target.native, st);
}

AtomicFile::Result AtomicFile::commitOver(const JournalStepHandle &step,
                                          const QByteArray &tempNative, const Target &target)
{
    const OriginalLock lock(target.native);
    struct stat now {};
    if (::lstat(target.native.constData(), &now) != 0 || !stillAsRead(now, target))
        return {false, changedMeanwhile()};
    // Exchanged rather than renamed over: what left the name is checked once more,
    // and put back if another program replaced the original after the check.
    const char *temp = tempNative.constData();
    const char *original = target.native.constData();
    const auto exchange = NoReplaceRename::systemCalls().renameWithFlags;
    if (exchange(temp, original, RENAME_EXCHANGE) == 0) {
        // The move itself gave it a new change time; its identity tells.
        struct stat out {};
        if (::lstat(temp, &out) == 0 && quint64(out.st_dev) == target.device
            && quint64(out.st_ino) == target.inode) {
            ::unlink(temp);
            noteSplitLinks(step, target.native, out);
            return {true, {}};
        }
        exchange(temp, original, RENAME_EXCHANGE);
        return {false, changedMeanwhile()};
    }
    if (!NoReplaceRename::flagRefused(errno))
        return {false, changedOr(errno)};
    // File systems without the exchange (exFAT, FAT, many network and FUSE file
    // systems): the check above under the lock must do.
    if (::rename(temp, original) != 0)
        return {false, changedOr(errno)};
    noteSplitLinks(step, target.native, now);
    return {true, {}};
}

} // namespace tarvik
