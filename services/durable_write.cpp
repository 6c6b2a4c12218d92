/*
 * Writes bytes and folder changes through to the disk, handing errors back as errno values.
 * writeNewFile() fills and syncs a temporary file, renames it into place, then syncs the folder.
 */
#include "services/durable_write.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

int DurableWrite::writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // One write() may take only part: if 4 of 10 bytes go out, the next round starts at byte 4
    // with 6 left.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        left -= n;
    }
    return 0;
}

int DurableWrite::syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is saved before close() can change it.
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

int DurableWrite::writeNewFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.new-")
                                              + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp() replaces the X's in this buffer, which afterwards holds the real temporary name.
    QByteArray pattern = temp;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // The first error is kept and skips the remaining steps up to the clean-up.
    int err = writeAll(fd, bytes);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    ::close(fd);
    if (err == 0 && ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(pattern.constData());
        return err;
    }
    return syncFolder(info.absolutePath());
}
