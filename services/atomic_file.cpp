#include "services/atomic_file.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

AtomicFile::Result AtomicFile::replace(const QString &path,
                                       const std::function<bool(QIODevice &)> &write)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return {false, systemError(errno)};
    if (!S_ISREG(st.st_mode))
        return {false, QStringLiteral("Not a regular file")};
    if (::access(native.constData(), W_OK) != 0)
        return {false, systemError(errno)};

    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return {false, out.errorString()};

    if (!write(out)) {
        out.cancelWriting();
        return {false, QStringLiteral("Could not write the new content")};
    }

    const int fd = out.handle();
    if (fd >= 0) {
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            const int err = errno;
            out.cancelWriting();
            return {false, systemError(err)};
        }
        // Keep the creation date Tarvik recorded; a file system without user
        // attributes simply has none to carry over.
        char value[64];
        const ssize_t len = ::getxattr(native.constData(), createdAttribute, value, sizeof value);
        if (len > 0)
            ::fsetxattr(fd, createdAttribute, value, size_t(len), 0);
        // Ownership follows the original where we are allowed to set it (root).
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not permitted for ordinary users; the new file is then theirs.
        }
    }

    if (!out.commit())
        return {false, out.errorString()};
    return {true, {}};
}
