#pragma once

#include "models/gps_location.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

// A photo's capture date and position from one pass over its EXIF block.
// Callers read the date and then the position of the same photo (the detail
// panel, the location flow), often both at once on the read pool; the facts of the
// last few files are kept, and a read of a file already being parsed waits for that
// parse, so the second read costs a stat instead of a second parse. A file counts
// as the same only while its inode, size and times to the nanosecond are.
class ExifFactsCache
{
public:
    struct Facts
    {
        std::optional<QDateTime> date;
        std::optional<GpsLocation> gps;
    };

    // Nothing when the path is no regular file or holds no readable EXIF block.
    static std::optional<Facts> read(const QString &path);
};

} // namespace tarvik
