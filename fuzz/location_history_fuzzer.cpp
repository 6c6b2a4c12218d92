// A phone's location-history JSON through the streaming reader: whatever the
// records hold (coordinates and times of any size, as text or numbers), the
// fixes found are finite, on the globe and in time order.
#include "services/operations/location_history_reader.h"
#include "track_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return 0;
    file.close();
    TrackBuilder builder;
    if (const std::optional<QString> error = LocationHistoryReader::read(path, builder)) {
        if (error->isEmpty())
            std::abort();
    }
    fuzz_checks::checkTrack(builder.finish());
    return 0;
}
