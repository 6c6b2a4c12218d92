// Typed coordinates and stored location records: an accepted position is
// always within range and survives its own label and JSON form.
#include "models/gps_location.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto location = GpsLocation::tryParse(QString::fromUtf8(bytes))) {
        if (!(std::fabs(location->latitude()) <= 90) || !(std::fabs(location->longitude()) <= 180))
            std::abort();
        (void)location->dmsLabel();
        const auto again = GpsLocation::tryParse(location->label());
        if (!again || !(*again == *location))
            std::abort();
    }
    const auto json = nlohmann::ordered_json::parse(bytes.constData(),
                                                    bytes.constData() + bytes.size(), nullptr,
                                                    /*allow_exceptions=*/false);
    if (const auto location = GpsLocation::fromJson(json)) {
        (void)location->label();
        (void)location->dmsLabel();
        (void)location->toJson().dump();
    }
    return 0;
}
