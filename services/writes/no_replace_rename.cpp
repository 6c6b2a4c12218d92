#include "services/writes/no_replace_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

int NoReplaceRename::move(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // EINVAL is also what some network and FUSE file systems answer for the flag
    // itself; ENOSYS comes from kernels without renameat2.
    if (err != EINVAL && err != ENOSYS)
        return err;
    // A genuine EINVAL (a folder moved into itself) comes back from the fallback too.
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
        if (::link(from.constData(), to.constData()) != 0)
            return errno;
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
