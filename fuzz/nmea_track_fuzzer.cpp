// NMEA logs line by line: the sentences read make a track of finite fixes on
// the globe in time order, and a log that was refused says why.
#include "services/operations/nmea_track_reader.h"
#include "track_checks.h"

#include <QBuffer>

#include <cstdint>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    TrackBuilder builder;
    if (const std::optional<QString> error = NmeaTrackReader::read(device, builder)) {
        if (error->isEmpty())
            std::abort();
    }
    fuzz_checks::checkTrack(builder.finish());
    return 0;
}
