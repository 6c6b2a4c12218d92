#include "services/writes/file_time_limits.h"

#include "services/writes/leftover_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdlib>
#include <sys/stat.h>

namespace tarvik {

namespace {

constexpr qint64 secondNs = 1000000000;
// 1980-01-02 and 2038-01-18: the years every file system Tarvik meets holds.
constexpr qint64 safeFromSeconds = 315619200;
constexpr qint64 safeUntilSeconds = 2147385600;

} // namespace

std::optional<qint64> FileTimeLimits::keptModifiedNs(const QString &folder, qint64 wantedNs)
{
    const qint64 seconds = wantedNs / secondNs;
    if (seconds >= safeFromSeconds && seconds < safeUntilSeconds)
        return wantedNs;
    // Named as Tarvik's replacements are, which a later run sweeps should this
    // one be killed before it removes it.
    QTemporaryFile scratch(LeftoverFiles::temporaryTemplate(folder));
    if (!scratch.open())
        return std::nullopt;
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    qint64 rest = wantedNs % secondNs;
    qint64 whole = seconds;
    if (rest < 0) {
        rest += secondNs;
        whole -= 1;
    }
    times[1].tv_sec = time_t(whole);
    times[1].tv_nsec = long(rest);
    struct stat st {};
    if (::futimens(scratch.handle(), times) != 0 || ::fstat(scratch.handle(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * secondNs + st.st_mtim.tv_nsec;
}

bool FileTimeLimits::differs(qint64 keptNs, qint64 wantedNs)
{
    return std::llabs(keptNs - wantedNs) > 2 * secondNs;
}

} // namespace tarvik
