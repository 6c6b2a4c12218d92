#include "services/metadata/exif_capture_tags.h"

#include "services/metadata/exif_service.h"
#include "services/metadata/exif_tag_edits.h"

#include <exiv2/exiv2.hpp>

#include <array>

namespace tarvik {

namespace {

std::optional<QString> text(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return std::nullopt;
    return QString::fromStdString(it->toString()).trimmed();
}

std::optional<CaptureTime> readPair(const Exiv2::ExifData &exif,
                                    const ExifCaptureTags::DateTag &tag)
{
    const std::optional<QString> dateText = text(exif, tag.date);
    if (!dateText)
        return std::nullopt;
    const std::optional<QDateTime> wall = ExifService::parseExifDateTime(*dateText);
    if (!wall)
        return std::nullopt;
    std::optional<int> offset;
    if (const std::optional<QString> offsetText = text(exif, tag.offset))
        offset = CaptureTime::parseOffset(*offsetText);
    return CaptureTime(wall->date(), wall->time(), offset);
}

bool inRange(const CaptureTime &capture)
{
    return capture.date().year() >= 1900 && capture.date().year() <= 2100;
}

} // namespace

const ExifCaptureTags::DateTag ExifCaptureTags::dateTags[3] = {
    {"Exif.Photo.DateTimeOriginal", "Exif.Photo.OffsetTimeOriginal"},
    {"Exif.Photo.DateTimeDigitized", "Exif.Photo.OffsetTimeDigitized"},
    {"Exif.Image.DateTime", "Exif.Photo.OffsetTime"},
};

const QString ExifCaptureTags::noDate = QStringLiteral("no EXIF date");
const QString ExifCaptureTags::outOfRange =
    QStringLiteral("the new date would fall outside 1900\u20132100");

std::optional<CaptureTime> ExifCaptureTags::captureTime(const Exiv2::ExifData &exif)
{
    if (const std::optional<CaptureTime> original = readPair(exif, dateTags[0]))
        return original;
    return readPair(exif, dateTags[2]);
}

int ExifCaptureTags::offsetForWrite(const Exiv2::ExifData &exif, const QDate &date,
                                    const QTime &time, const ZoneChoice &zone)
{
    const std::optional<CaptureTime> old = captureTime(exif);
    return zone.offsetAtWallTime(date, time, old ? old->offsetSeconds() : std::nullopt);
}

ExifCaptureTags::Shifted ExifCaptureTags::shifted(const CaptureTime &capture, qint64 seconds,
                                                  const ZoneChoice &zone)
{
    // The camera's clock was off by a duration, so the instant moves by it;
    // the new wall-clock time is that instant in the zone it is written in.
    const CaptureTime old = zone.read(capture);
    const QDateTime instant = old.instant().addSecs(seconds);
    const CaptureTime moved = zone.atInstant(instant, old.offsetSeconds());
    if (!moved.isValid() || !inRange(moved))
        return {std::nullopt, outOfRange};
    return {moved, QString()};
}

ExifCaptureTags::Shifted ExifCaptureTags::shift(const Exiv2::ExifData &exif, qint64 seconds,
                                                const ZoneChoice &zone, ExifTagEdits &edits)
{
    std::array<std::optional<CaptureTime>, 3> moved;
    bool any = false;
    for (size_t i = 0; i < moved.size(); ++i) {
        const std::optional<CaptureTime> old = readPair(exif, dateTags[i]);
        if (!old)
            continue;
        any = true;
        const Shifted one = shifted(*old, seconds, zone);
        if (!one.capture)
            return one;
        moved[i] = one.capture;
    }
    if (!any)
        return {std::nullopt, noDate};
    for (size_t i = 0; i < moved.size(); ++i) {
        if (!moved[i])
            continue;
        edits.setText(dateTags[i].date, ExifService::formatExifDateTime(
                                            moved[i]->instant().toOffsetFromUtc(
                                                *moved[i]->offsetSeconds())));
        edits.setText(dateTags[i].offset, CaptureTime::offsetText(*moved[i]->offsetSeconds()));
    }
    return {moved[0] ? moved[0] : moved[2] ? moved[2] : moved[1], QString()};
}

} // namespace tarvik
