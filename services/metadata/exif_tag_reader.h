#pragma once

#include "models/gps_location.h"

#include <QDateTime>

#include <exiv2/exif.hpp>

#include <optional>

namespace tarvik {

// The capture date and the position held in a set of EXIF tags.
//
// Numbers are read by the type their tag declares: an unsigned rational keeps
// its full 32-bit numerator and denominator, and a rational over zero is no
// number at all. A position needs a valid latitude and longitude, each with
// its hemisphere: a reference that is missing, or is neither N nor S (E nor W),
// makes no position, because a guessed hemisphere would place the photo at its
// mirror image and that place would be shown and copied into other files.
class ExifTagReader
{
public:
    // DateTimeOriginal, or DateTime when the former is absent.
    static std::optional<QDateTime> captureDate(const Exiv2::ExifData &exif);
    static std::optional<GpsLocation> gpsPosition(const Exiv2::ExifData &exif);

    // Value `index` of a numeric tag; nothing for a zero denominator, a tag
    // that is not numeric, or an index past its values.
    static std::optional<double> number(const Exiv2::Value &value, long index);
    // Degrees, then minutes and seconds when present (as exiftool reads them);
    // further values are ignored. Nothing when any of them is no number, and
    // for a coordinate without values.
    static std::optional<double> degrees(const Exiv2::Value &value);
};

} // namespace tarvik
