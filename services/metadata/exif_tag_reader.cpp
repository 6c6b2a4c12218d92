/*
 * Turns exiv2's tag values into a capture date and a signed position. `gpsPosition` builds each
 * axis through `coordinate`, which joins the hemisphere's sign with the magnitude from `degrees`,
 * and that in turn reads its parts through `number`. An empty optional from any of these steps
 * travels up and cancels the position, except for the altitude, which may be missing. Dates are
 * passed as text to the parser in `ExifService`.
 */
#include "services/metadata/exif_tag_reader.h"

#include "services/metadata/exif_service.h"

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace tarvik {

namespace {

// The pointer leads into `exif` itself, so it holds only while that container lives and is not
// changed.
const Exiv2::Exifdatum *find(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? nullptr : &*it;
}

QString textOf(const Exiv2::Exifdatum &datum)
{
    return QString::fromStdString(datum.toString());
}

template<typename Pair>
std::optional<double> ratio(const Exiv2::Value &value, long index)
{
    // Value::toRational would squeeze an unsigned numerator into a signed one.
    const auto *typed = dynamic_cast<const Exiv2::ValueType<Pair> *>(&value);
    // The cast gives null when the value object is not stored as this kind of pair, so a mismatch
    // ends as no number instead of a misread one.
    if (!typed || index >= long(typed->value_.size()))
        return std::nullopt;
    const Pair r = typed->value_[size_t(index)];
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// "N" or "S" (or "E" or "W", in either case, spaces around allowed): the sign
// of the hemisphere; nothing for anything else.
std::optional<double> hemisphere(const Exiv2::Exifdatum *ref, QChar positive, QChar negative)
{
    if (!ref)
        return std::nullopt;
    const QString text = textOf(*ref).trimmed().toUpper();
    if (text.size() != 1)
        return std::nullopt;
    if (text[0] == positive)
        return 1.0;
    if (text[0] == negative)
        return -1.0;
    return std::nullopt;
}

// Both the value and its reference tag must be usable. The sign comes only from the reference:
// 33.5 with "S" becomes -33.5.
std::optional<double> coordinate(const Exiv2::ExifData &exif, const char *key, const char *refKey,
                                 QChar positive, QChar negative)
{
    const Exiv2::Exifdatum *tag = find(exif, key);
    const std::optional<double> sign = hemisphere(find(exif, refKey), positive, negative);
    if (!tag || !sign)
        return std::nullopt;
    const std::optional<double> value = ExifTagReader::degrees(tag->value());
    if (!value)
        return std::nullopt;
    return *sign * *value;
}

} // namespace

std::optional<double> ExifTagReader::number(const Exiv2::Value &value, long index)
{
    // Checked here for all types, because the integer branch below passes the index straight to
    // exiv2.
    if (index < 0 || index >= value.count())
        return std::nullopt;
    switch (value.typeId()) {
    case Exiv2::unsignedRational: return ratio<Exiv2::URational>(value, index);
    case Exiv2::signedRational: return ratio<Exiv2::Rational>(value, index);
    case Exiv2::unsignedByte: case Exiv2::unsignedShort: case Exiv2::unsignedLong:
    case Exiv2::signedByte: case Exiv2::signedShort: case Exiv2::signedLong:
        // A double holds every 32-bit integer exactly, so nothing is lost here.
        return double(value.toLong(index));
    default:
        return std::nullopt;
    }
}

std::optional<double> ExifTagReader::degrees(const Exiv2::Value &value)
{
    if (value.count() < 1)
        return std::nullopt;
    double result = 0;
    double unit = 1;
    // The divisor grows 1, 60, 3600 with each part: 48, 30, 36 gives 48 + 30/60 + 36/3600 = 48.51.
    // A single decimal value such as 48.51 passes through the first round unchanged.
    for (long i = 0; i < std::min(value.count(), 3L); ++i, unit *= 60) {
        const std::optional<double> part = number(value, i);
        if (!part)
            return std::nullopt;
        result += *part / unit;
    }
    return std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
}

std::optional<QDateTime> ExifTagReader::captureDate(const Exiv2::ExifData &exif)
{
    // The fallback depends on the tag being absent, not on its text: a DateTimeOriginal that does
    // not parse gives no date, even when DateTime holds a good one.
    const Exiv2::Exifdatum *tag = find(exif, "Exif.Photo.DateTimeOriginal");
    if (!tag)
        tag = find(exif, "Exif.Image.DateTime");
    if (!tag)
        return std::nullopt;
    return ExifService::parseExifDateTime(textOf(*tag));
}

std::optional<GpsLocation> ExifTagReader::gpsPosition(const Exiv2::ExifData &exif)
{
    const std::optional<double> latitude = coordinate(
        exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", u'N', u'S');
    const std::optional<double> longitude = coordinate(
        exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", u'E', u'W');
    // Beyond the poles or past the date line is no place on the globe, only a
    // broken value.
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
        return std::nullopt;
    // The altitude is optional: one that is no number leaves the position without
    // one. Without a reference it is above sea level, as the reference's default.
    std::optional<double> altitude;
    if (const Exiv2::Exifdatum *alt = find(exif, "Exif.GPSInfo.GPSAltitude"))
        altitude = number(alt->value(), 0);
    const Exiv2::Exifdatum *altRef = find(exif, "Exif.GPSInfo.GPSAltitudeRef");
    // A reference of 1 means below sea level, so an altitude of 12 becomes -12; any other
    // reference leaves the sign as stored.
    if (altitude && altRef && textOf(*altRef).trimmed() == QLatin1String("1"))
        altitude = -*altitude;
    return GpsLocation(*latitude, *longitude, altitude);
}

} // namespace tarvik
