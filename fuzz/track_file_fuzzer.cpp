// Whole track files, of any kind the content says: a read either fails with a
// reason and no fixes, or gives a track of finite fixes on the globe in time
// order. The same file given twice makes the same track, its second copy's
// fixes counted as duplicates.
#include "services/operations/track_file_reader.h"
#include "track_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

using namespace tarvik;

namespace {

bool sameFix(const TrackFix &a, const TrackFix &b)
{
    return a.msecs == b.msecs && a.latitude == b.latitude && a.longitude == b.longitude
        && (a.altitude == b.altitude || (std::isnan(a.altitude) && std::isnan(b.altitude)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("track.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return 0;
    file.close();

    const TrackReadResult once = TrackFileReader::readNow(path);
    fuzz_checks::checkResult(once);
    const TrackReadResult twice = TrackFileReader::readNow(QStringList{path, path});
    fuzz_checks::checkResult(twice);
    if (once.ok() != twice.ok())
        std::abort();
    if (!once.ok())
        return 0;
    const Track &one = *once.track;
    const Track &two = *twice.track;
    if (one.timedFixes().size() != two.timedFixes().size()
        || two.untimedFixes().size() != 2 * one.untimedFixes().size()
        || two.dropped().duplicates
            != 2 * one.dropped().duplicates + qsizetype(one.timedFixes().size()))
        std::abort();
    for (size_t i = 0; i < one.timedFixes().size(); ++i) {
        if (!sameFix(one.timedFixes()[i], two.timedFixes()[i]))
            std::abort();
    }
    return 0;
}
