#pragma once

#include "models/capture_time.h"
#include "models/file_item.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

// What shifting the dates of one file would do: its capture date before and
// after, the name it would get, and why it is left alone when it is.
struct DateShiftPreview
{
    FileItem file;
    // A JPEG's EXIF capture date; for any other file its created time.
    std::optional<CaptureTime> oldCapture;
    std::optional<CaptureTime> newCapture;
    QString newName; // the old name when it has no date prefix
    QString newPath;
    bool hasConflict = false; // another file has the new name
    bool writesExif = false;
    QString skipReason; // empty when the file will be shifted
    // The modified time the file system will keep instead of the new one, when it
    // cannot hold that (ext4 holds nothing before 1901-12-13); the EXIF dates
    // still move.
    std::optional<QDateTime> keptModified;

    bool willShift() const { return skipReason.isEmpty() && !hasConflict; }
    bool renames() const { return newPath != file.path(); }
};

} // namespace tarvik
