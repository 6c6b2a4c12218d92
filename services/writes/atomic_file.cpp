#include "services/writes/atomic_file.h"

#include "services/writes/journal_step_recorder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The original must be a regular file the user may write; reads its status.
AtomicFile::Result checkNative(const QByteArray &native, struct stat &st)
{
    if (::stat(native.constData(), &st) != 0)
        return {false, systemError(errno)};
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

// Gives the replacement the original's mode, owner (where allowed) and creation
// date: the one Tarvik recorded for it, else the file system's birth time of the
// original, which the replacement (a new file) would otherwise lose.
AtomicFile::Result carryOverTo(int fd, const QByteArray &native, const struct stat &st)
{
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        return {false, systemError(errno)};
    char value[64];
    const ssize_t len = ::getxattr(native.constData(), AtomicFile::createdAttribute, value,
                                   sizeof value);
    struct statx stx {};
    if (len > 0) {
        ::fsetxattr(fd, AtomicFile::createdAttribute, value, size_t(len), 0);
    } else if (::statx(AT_FDCWD, native.constData(), 0, STATX_BTIME, &stx) == 0
               && (stx.stx_mask & STATX_BTIME)) {
        // Whole milliseconds, the record's form.
        const QByteArray born = QByteArray::number(qint64(stx.stx_btime.tv_sec) * 1000
                                                   + stx.stx_btime.tv_nsec / 1000000);
        ::fsetxattr(fd, AtomicFile::createdAttribute, born.constData(), size_t(born.size()), 0);
    }
    // Only root may give a file away; for everyone else the new file is already theirs.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    return {true, {}};
}

} // namespace

AtomicFile::Result AtomicFile::replace(const QString &path,
                                       const std::function<bool(QIODevice &)> &write)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (Result check = checkNative(native, st); !check.ok)
        return check;

    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return {false, out.errorString()};

    if (!write(out)) {
        out.cancelWriting();
        return {false, QStringLiteral("Could not write the new content")};
    }
    if (Result kept = carryOverTo(out.handle(), native, st); !kept.ok) {
        out.cancelWriting();
        return kept;
    }
    // The undo journal reads the finished replacement through its descriptor.
    if (!out.flush()) {
        out.cancelWriting();
        return {false, out.errorString()};
    }
    const JournalStepRecorder::Ticket ticket = JournalStepRecorder::instance().beforeReplace(
        path, QStringLiteral("/proc/self/fd/%1").arg(out.handle()));
    if (ticket.refused) {
        out.cancelWriting();
        return {false, ticket.error};
    }
    if (!out.commit()) {
        JournalStepRecorder::instance().abandon(ticket);
        return {false, out.errorString()};
    }
    return {true, {}};
}

AtomicFile::Result AtomicFile::editCopy(const QString &path,
                                        const std::function<bool(const QString &)> &edit)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (Result check = checkNative(native, st); !check.ok)
        return check;

    const QFileInfo info(path);
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return {false, copy.errorString()};
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return {false, original.errorString()};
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
    const int fd = ::open(tempNative.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {false, systemError(errno)};
    Result kept = carryOverTo(fd, native, st);
    if (kept.ok && ::fsync(fd) != 0)
        kept = {false, systemError(errno)};
    ::close(fd);
    if (!kept.ok)
        return kept;
    const JournalStepRecorder::Ticket ticket =
        JournalStepRecorder::instance().beforeReplace(path, copy.fileName());
    if (ticket.refused)
        return {false, ticket.error};
    if (::rename(tempNative.constData(), native.constData()) != 0) {
        const int err = errno;
        JournalStepRecorder::instance().abandon(ticket);
        return {false, systemError(err)};
    }
    copy.setAutoRemove(false); // it is the original now
    return {true, {}};
}

AtomicFile::Result AtomicFile::checkTarget(const QString &path, Target &target)
{
    target.native = QFile::encodeName(path);
    struct stat st {};
    Result check = checkNative(target.native, st);
    target.mode = st.st_mode;
    target.owner = st.st_uid;
    target.group = st.st_gid;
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
