#include "services/writes/no_replace_rename.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

int systemRename(const char *from, const char *to, unsigned flags)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

int systemLink(const char *from, const char *to)
{
    return ::link(from, to);
}

NoReplaceRename::SystemCalls &calls()
{
    static NoReplaceRename::SystemCalls installed{&systemRename, &systemLink};
    return installed;
}

// Where link() says the file system has no hard links (FAT, exFAT, many network
// and FUSE file systems), or that this one may not be made (too many links, or a
// link the kernel protects): the exclusive create takes over.
bool noLinkHere(int err)
{
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS
           || err == EMLINK;
}

QString folderOf(const QByteArray &native)
{
    return QFileInfo(QFile::decodeName(native)).absolutePath();
}

QString nameOf(const QByteArray &native)
{
    return QFileInfo(QFile::decodeName(native)).fileName();
}

// Whether the folder lists exactly this name (not merely one equal to it ignoring case).
bool listedExactly(const QByteArray &native)
{
    DIR *dir = ::opendir(QFile::encodeName(folderOf(native)).constData());
    if (!dir)
        return false;
    const QByteArray name = QFile::encodeName(nameOf(native));
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether `other`, a name that differs from the existing item `existing` only in
// letter case, is found only because the file system ignores case: it answers for
// the name, yet its folder lists the item's spelling alone. (Identities cannot tell:
// FUSE gives each spelling an inode number of its own.) A file system that ignores
// case cannot hold a third spelling beside the item's.
bool foundIgnoringCase(const QByteArray &existing, const QByteArray &other)
{
    struct stat st {};
    return ::lstat(other.constData(), &st) == 0 && listedExactly(existing)
           && !listedExactly(other);
}

// The destination is the item itself under a name that differs only in letter case.
bool sameItemOtherCase(const QByteArray &from, const QByteArray &to)
{
    if (folderOf(from) != folderOf(to))
        return false;
    const QString oldName = nameOf(from);
    const QString newName = nameOf(to);
    return oldName != newName && oldName.compare(newName, Qt::CaseInsensitive) == 0
           && foundIgnoringCase(from, to);
}

// A change of letter case only, on a file system that ignores case. The plain
// rename cannot replace anything but the item itself; some file systems take it
// as done without changing the name, and then it goes through a free name.
int changeCase(const QByteArray &from, const QByteArray &to)
{
    if (::rename(from.constData(), to.constData()) != 0)
        return errno;
    if (!listedExactly(from))
        return 0;
    const QByteArray aside =
        QFile::encodeName(folderOf(from) + QStringLiteral("/.tarvik-case-")
                          + QString::number(QRandomGenerator::global()->generate(), 36));
    if (const int err = NoReplaceRename::move(from, aside); err != 0)
        return err;
    if (const int err = NoReplaceRename::move(aside, to); err != 0) {
        NoReplaceRename::move(aside, from);
        return err;
    }
    return 0;
}

// Takes the destination's name with an empty file of our own, created only if no
// item has that name, and renames over it: the rename can then replace only what
// Tarvik itself made a moment ago.
int moveOverPlaceholder(const QByteArray &from, const QByteArray &to)
{
    const int fd =
        ::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    struct stat mine {};
    const int statted = ::fstat(fd, &mine);
    ::close(fd);
    struct stat now {};
    if (statted != 0 || ::lstat(to.constData(), &now) != 0 || now.st_dev != mine.st_dev
        || now.st_ino != mine.st_ino || now.st_size != 0)
        return EEXIST; // another program put something there meanwhile: left alone
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int err = errno;
    if (::lstat(to.constData(), &now) == 0 && now.st_ino == mine.st_ino && now.st_size == 0)
        ::unlink(to.constData());
    return err;
}

} // namespace

NoReplaceRename::SystemCalls &NoReplaceRename::systemCalls()
{
    return calls();
}

bool NoReplaceRename::flagRefused(int err)
{
    // EINVAL is what exFAT, FAT and many FUSE and network file systems answer for
    // the flag itself, some EPERM or EOPNOTSUPP; ENOSYS comes from kernels
    // without renameat2. A genuine EINVAL (a folder moved into itself) or EPERM
    // comes back from the fallback too.
    return err == EINVAL || err == ENOSYS || err == EPERM || err == ENOTSUP
           || err == EOPNOTSUPP;
}

bool NoReplaceRename::ignoresCase(const QByteArray &existing)
{
    const QString name = nameOf(existing);
    QString swapped = name;
    for (QChar &c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    if (swapped == name)
        return false;
    return foundIgnoringCase(existing,
                             QFile::encodeName(folderOf(existing) + QLatin1Char('/') + swapped));
}

int NoReplaceRename::move(const QByteArray &from, const QByteArray &to)
{
    if (calls().renameWithFlags(from.constData(), to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if ((err == EEXIST || flagRefused(err)) && sameItemOtherCase(from, to))
        return changeCase(from, to);
    if (!flagRefused(err))
        return err;
    return moveWithoutFlag(from, to);
}

int NoReplaceRename::moveWithoutFlag(const QByteArray &from, const QByteArray &to)
{
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;

    if (!S_ISDIR(st.st_mode)) {
        // link() refuses an existing destination atomically; only then is the old
        // name dropped. A symbolic link is linked as itself, not its target.
        if (calls().link(from.constData(), to.constData()) != 0) {
            const int err = errno;
            return noLinkHere(err) ? moveOverPlaceholder(from, to) : err;
        }
        if (::unlink(from.constData()) != 0) {
            const int err = errno;
            ::unlink(to.constData());
            return err;
        }
        return 0;
    }

    // Folders cannot be hard-linked. An empty folder made here reserves the name
    // (mkdir refuses anything that exists), and rename() may only replace that
    // empty reservation; if something was put into it meanwhile, rename() fails
    // with ENOTEMPTY and nothing is lost.
    if (::mkdir(to.constData(), 0700) != 0)
        return errno;
    if (::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        ::rmdir(to.constData());
        return err;
    }
    return 0;
}

} // namespace tarvik
