#pragma once

#include "models/capture_time.h"
#include "models/file_item.h"
#include "models/gps_location.h"

#include <optional>

namespace tarvik {

// What placing a photo from a track needs to know of it, read once: when it was
// taken and where it says it was, if anywhere.
struct GeotagPhoto
{
    FileItem file;
    std::optional<CaptureTime> capture;
    std::optional<GpsLocation> existing;
};

} // namespace tarvik
