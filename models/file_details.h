#pragma once

#include "models/capture_time.h"
#include "models/file_item.h"
#include "models/gps_location.h"
#include "models/image_metadata.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace tarvik {

// What the detail panel shows of one file: the listed item and what was read from
// its content. A part still being read is pending; a part that could not be read
// stays empty, and a preview that was expected but failed says why.
struct FileDetails
{
    enum Part {
        ExifDate = 0x1,
        Location = 0x2,
        Metadata = 0x4,
        Preview = 0x8,
    };

    explicit FileDetails(FileItem file) : item(std::move(file)) {}

    FileItem item;
    std::optional<QDateTime> exifDate;
    std::optional<CaptureTime> capture; // the same date with the photo's offset
    std::optional<GpsLocation> location;
    std::optional<ImageMetadata> metadata;
    QImage preview; // the picture, or a PDF's first page, scaled to fit the panel
    QString previewFailure;
    int pending = 0; // the Parts still being read

    bool isPending(Part part) const { return (pending & part) != 0; }
    bool isComplete() const { return pending == 0; }
};

} // namespace tarvik
