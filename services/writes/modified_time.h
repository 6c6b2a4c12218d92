#pragma once

#include <QByteArray>

#include <ctime>

namespace tarvik {

// Sets a file's modified time and keeps its access time. The access time is given
// as it is rather than left out (UTIME_OMIT): FUSE file systems built on the
// high-level libfuse 2 (exfat-fuse, which mounts exFAT cards, among them) answer
// a change of the modified time alone with success and change nothing.
class ModifiedTime
{
public:
    // Follows a link, as utimensat() without flags does. Returns 0 or an errno.
    static int set(const QByteArray &native, const struct timespec &modified);
};

} // namespace tarvik
