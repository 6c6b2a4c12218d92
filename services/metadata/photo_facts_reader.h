#pragma once

#include "models/capture_time.h"
#include "models/gps_location.h"
#include "models/image_metadata.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

// What one look at a photo tells: its capture date, its position, and its title,
// caption and description.
struct PhotoFacts
{
    std::optional<QDateTime> date;
    std::optional<CaptureTime> capture; // the date with the photo's offset, when it has one
    std::optional<GpsLocation> gps;
    std::optional<ImageMetadata> metadata; // nothing when the photo has none of the texts
};

// Reads all of a JPEG's facts from its head (JpegHead): one open, one read, the
// EXIF, IPTC and XMP blocks decoded from memory. The same values as the separate
// reads give: the date and position as ExifService reads them, the texts as the
// host's metadata store reads them.
class PhotoFactsReader
{
public:
    // Nothing when the content is no JPEG whose head could be read; the caller
    // then reads each fact the long way. `withTexts` false leaves the texts out.
    // Never throws.
    static std::optional<PhotoFacts> read(const QString &path, bool withTexts);
};

} // namespace tarvik
