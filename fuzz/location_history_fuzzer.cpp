// A phone's location-history JSON through the streaming reader: whatever the
// records hold (coordinates and times of any size, as text or numbers), the
// fixes found are finite, on the globe and in time order.
#include "services/operations/location_history_reader.h"
#include "track_checks.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    TrackBuilder builder;
    if (const std::optional<QString> error = LocationHistoryReader::read(file, builder)) {
        if (error->isEmpty())
            std::abort();
    }
    fuzz_checks::checkTrack(builder.finish());
    return 0;
}
