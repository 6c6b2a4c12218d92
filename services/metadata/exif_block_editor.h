#pragma once

#include "models/exif_write_result.h"
#include "models/gps_location.h"

#include <QString>

#include <functional>

class AtomicFileGroup;

namespace Exiv2 {
class ExifData;
}

// Changes a few tags in the EXIF block of a JPEG and leaves every other tag,
// and every other byte of the file, as it was. The file is replaced atomically
// and streamed, never held whole in memory.
class ExifBlockEditor
{
public:
    // Reasons a rewrite gives when the content is no JPEG, and when its old
    // EXIF block is damaged.
    static const QString notJpeg;
    static const QString unreadableBlock;

    // Decodes the file's EXIF block (an empty one when it has none), lets
    // `change` edit the tags and writes the file back. A failure, with the file
    // untouched, when the file is gone or read-only, when the content is no
    // well-formed JPEG, when the old block could not be decoded cleanly
    // (rewriting it would drop what exiv2 skipped), when the new block would
    // lose a tag or not fit one segment, or when the replacement fails.
    // With a `group`, the new file is only staged in it: "written" then means that
    // its replacement waits for the group's commit.
    static ExifWriteResult rewrite(const QString &path,
                                   const std::function<void(Exiv2::ExifData &)> &change,
                                   AtomicFileGroup *group = nullptr);

    // DateTime, DateTimeOriginal and DateTimeDigitized, all to `text`, and when
    // `offset` is given ("+09:00") their offset tags OffsetTime,
    // OffsetTimeOriginal and OffsetTimeDigitized to it.
    static void writeDateTags(Exiv2::ExifData &exif, const QString &text,
                              const QString &offset = QString());
    // Every tag of the GPS IFD goes, so no altitude or time stamp of an old
    // position stays behind next to a new one.
    static void removeGpsTags(Exiv2::ExifData &exif);
    // The references, coordinates and, when known, altitude of `location`.
    static void writeGpsTags(Exiv2::ExifData &exif, const GpsLocation &location);
};
