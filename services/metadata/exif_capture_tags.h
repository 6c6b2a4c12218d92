#pragma once

#include "models/capture_time.h"
#include "models/zone_choice.h"

#include <QString>

#include <optional>

namespace Exiv2 {
class ExifData;
}

namespace tarvik {

class ExifTagEdits;

// The EXIF dates together with their offset tags: the capture time with its
// zone, the offset a date write gives, and a shift of every date a photo has.
class ExifCaptureTags
{
public:
    // DateTimeOriginal with OffsetTimeOriginal, else DateTime with OffsetTime;
    // a date without its own offset tag is in the photo's zone (`ownOffset`).
    static std::optional<CaptureTime> captureTime(const Exiv2::ExifData &exif);
    // The zone the photo says it was taken in: OffsetTimeOriginal, else
    // OffsetTime, else OffsetTimeDigitized.
    static std::optional<int> ownOffset(const Exiv2::ExifData &exif);
    // The offset tag a date write attaches to `wall`: the choice's, else the
    // photo's own; none for a photo without one when no zone was chosen.
    static std::optional<int> offsetForWrite(const Exiv2::ExifData &exif, const QDate &date,
                                             const QTime &time, const ZoneChoice &zone);

    // Where a date and its offset tag live, for the three EXIF dates.
    struct DateTag
    {
        const char *date;
        const char *offset;
    };
    static const DateTag dateTags[3];

    // Every EXIF date the photo has, moved by `seconds` as instants and written
    // in one zone for the whole photo (`zone`, else the photo's own offset,
    // else the system's on the new date, without an offset tag), as edits to
    // `edits`; SubSec tags stay.
    // Gives the moved capture time, or the reason nothing may be changed (no
    // date at all, a date that would leave 1900-2100), in which case `edits`
    // is left alone.
    struct Shifted
    {
        std::optional<CaptureTime> capture;
        QString error;
    };
    static Shifted shift(const Exiv2::ExifData &exif, qint64 seconds, const ZoneChoice &zone,
                         ExifTagEdits &edits);
    // The same computation for one capture time, as previews show it (its
    // offset is the photo's own).
    static Shifted shifted(const CaptureTime &capture, qint64 seconds, const ZoneChoice &zone);
    static Shifted shifted(const CaptureTime &capture, qint64 seconds, const ZoneChoice &zone,
                           std::optional<int> photoOffset);

    static const QString noDate;      // "no EXIF date"
    static const QString outOfRange;  // "the new date would fall outside 1900-2100"
};

} // namespace tarvik
