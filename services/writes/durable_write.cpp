/*
 * Creates files that survive a crash: the bytes go to temporary names in the target folder, their
 * data is flushed, and only then are they renamed and the folder flushed. A single file takes the
 * same path as a batch. The order matters: a rename that reached the disk before its data could
 * leave a name with missing content.
 */
#include "services/writes/durable_write.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace tarvik {

namespace {

// Enough flushes in flight to keep the disk's queue full; they mostly wait.
constexpr size_t maxSyncThreads = 8;

} // namespace

int DurableWrite::writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A short write is no error: with 10 bytes left and 6 taken, the next round writes the
        // last 4.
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
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

int DurableWrite::writeNewFile(const QString &path, const QByteArray &bytes)
{
    return writeNewFiles(QFileInfo(path).absolutePath(), {{path, bytes}});
}

int DurableWrite::writeNewFiles(const QString &folder,
                                const std::vector<std::pair<QString, QByteArray>> &files)
{
    if (files.empty())
        return 0;
    std::vector<QByteArray> temps;
    std::vector<int> fds;
    int err = 0;
    for (const auto &[path, bytes] : files) {
        QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.new-")
                                               + QFileInfo(path).fileName()
                                               + QStringLiteral(".XXXXXX"));
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            break;
        }
        // mkostemp() has replaced the X's in place, so `pattern` now holds the real name, which
        // the rename or unlink below needs.
        temps.push_back(pattern);
        fds.push_back(fd);
        if ((err = writeAll(fd, bytes)) != 0)
            break;
    }
    if (err == 0)
        err = syncAll(fds);
    for (const int fd : fds)
        ::close(fd);
    // Runs after a failure too, to remove the temporaries. If the second of three renames fails,
    // the first file stays and temporaries two and three are unlinked.
    for (size_t i = 0; i < temps.size(); ++i) {
        if (err == 0
            && ::rename(temps[i].constData(), QFile::encodeName(files[i].first).constData()) != 0)
            err = errno;
        if (err != 0)
            ::unlink(temps[i].constData());
    }
    return err != 0 ? err : syncFolder(folder);
}

int DurableWrite::syncAll(const std::vector<int> &fds, std::vector<int> *errors)
{
    std::vector<int> results(fds.size(), 0);
    std::atomic<size_t> next{0};
    const auto syncSome = [&fds, &results, &next] {
        // The shared counter hands out each index once, so no two threads write the same slot of
        // `results`.
        for (size_t i = next++; i < fds.size(); i = next++) {
            if (::fdatasync(fds[i]) != 0)
                results[i] = errno;
        }
    };
    std::vector<std::thread> helpers;
    // The caller works too: 20 files give 7 helpers, one file gives none.
    for (size_t t = 1; t < std::min(fds.size(), maxSyncThreads); ++t)
        helpers.emplace_back(syncSome);
    syncSome();
    for (std::thread &helper : helpers)
        helper.join();
    const auto failed = std::find_if(results.begin(), results.end(), [](int e) { return e != 0; });
    // First by position in `fds`, not by time.
    const int first = failed == results.end() ? 0 : *failed;
    if (errors)
        *errors = std::move(results);
    return first;
}

} // namespace tarvik
