/*
 * Reads the file's current times, then writes the access time back unchanged beside the new
 * modified time.
 */
#include "services/writes/modified_time.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarvik {

int ModifiedTime::set(const QByteArray &native, const struct timespec &modified)
{
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno;
    // utimensat() expects the access time first.
    const struct timespec times[2] = {st.st_atim, modified};
    return ::utimensat(AT_FDCWD, native.constData(), times, 0) == 0 ? 0 : errno;
}

} // namespace tarvik
