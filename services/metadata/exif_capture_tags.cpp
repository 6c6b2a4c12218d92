/*
 * Pairs the EXIF date tags with their offset tags, reads capture times out of them and moves a
 * photo's dates by a duration. A read takes the date text and its offset through `readPair`, and a
 * date without an offset falls back on `ownOffset`. A shift computes the moved times for the whole
 * photo first and queues edits only when all of them are in range, so a refusal leaves `edits` as
 * it was.
 */
#include "services/metadata/exif_capture_tags.h"

#include "services/metadata/exif_service.h"
#include "services/metadata/exif_tag_edits.h"

#include <exiv2/exiv2.hpp>

#include <array>

namespace tarvik {

namespace {

// An absent tag gives nothing, while a tag that holds only blanks gives an empty string; the
// parsers that take this text decide what that means.
std::optional<QString> text(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return std::nullopt;
    return QString::fromStdString(it->toString()).trimmed();
}

// The date decides whether there is a pair: if its text does not parse, the offset is not looked
// at. An offset that does not parse only leaves the capture time without one.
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

// Judged by the wall-clock year, both ends included: 1900-01-01 and 2100-12-31 pass, 2101-01-01
// does not.
bool inRange(const CaptureTime &capture)
{
    return capture.date().year() >= 1900 && capture.date().year() <= 2100;
}

} // namespace

// Other methods address these rows by index, so their order is fixed: 0 is the original date, 1
// the digitized one, 2 the plain image date. Preference runs 0, 2, 1, not down the table.
const ExifCaptureTags::DateTag ExifCaptureTags::dateTags[3] = {
    {"Exif.Photo.DateTimeOriginal", "Exif.Photo.OffsetTimeOriginal"},
    {"Exif.Photo.DateTimeDigitized", "Exif.Photo.OffsetTimeDigitized"},
    {"Exif.Image.DateTime", "Exif.Photo.OffsetTime"},
};

const QString ExifCaptureTags::noDate = QStringLiteral("no EXIF date");
const QString ExifCaptureTags::outOfRange =
    QStringLiteral("the new date would fall outside 1900\u20132100");

std::optional<int> ExifCaptureTags::ownOffset(const Exiv2::ExifData &exif)
{
    // An offset text that does not parse is passed over like a missing one, so a later tag can
    // still supply the zone.
    for (const char *key : {dateTags[0].offset, dateTags[2].offset, dateTags[1].offset}) {
        if (const std::optional<QString> offsetText = text(exif, key)) {
            if (const std::optional<int> offset = CaptureTime::parseOffset(*offsetText))
                return offset;
        }
    }
    return std::nullopt;
}

std::optional<CaptureTime> ExifCaptureTags::captureTime(const Exiv2::ExifData &exif)
{
    // The digitized date is not consulted here, although `shift` moves it along with the others.
    std::optional<CaptureTime> found = readPair(exif, dateTags[0]);
    if (!found)
        found = readPair(exif, dateTags[2]);
    // A date without an offset tag of its own is in the photo's zone.
    if (found && !found->offsetSeconds())
        found = CaptureTime(found->date(), found->time(), ownOffset(exif));
    return found;
}

std::optional<int> ExifCaptureTags::offsetForWrite(const Exiv2::ExifData &exif, const QDate &date,
                                                   const QTime &time, const ZoneChoice &zone)
{
    return zone.writtenOffset(date, time, ownOffset(exif));
}

ExifCaptureTags::Shifted ExifCaptureTags::shifted(const CaptureTime &capture, qint64 seconds,
                                                  const ZoneChoice &zone)
{
    // With a single capture time at hand, its own offset stands in for the photo's.
    return shifted(capture, seconds, zone, capture.offsetSeconds());
}

ExifCaptureTags::Shifted ExifCaptureTags::shifted(const CaptureTime &capture, qint64 seconds,
                                                  const ZoneChoice &zone,
                                                  std::optional<int> photoOffset)
{
    // The camera's clock was off by a duration, so the instant moves by it. A
    // date is read in the chosen zone, else with its own offset, else the
    // photo's, else the system zone's; the new wall-clock time is that instant
    // in the one zone the whole photo is written in.
    const CaptureTime old = !zone.isSystem() ? zone.read(capture)
        : capture.offsetSeconds()            ? capture
                                             : CaptureTime(capture.date(), capture.time(),
                                                           photoOffset);
    // For example, 10:30 at +02:00 is the instant 08:30 UTC; 3600 seconds later it is 09:30 UTC,
    // which reads 11:30 when the photo stays at +02:00.
    const QDateTime instant = old.instant().addSecs(seconds);
    CaptureTime moved = zone.atInstant(instant, photoOffset);
    if (!moved.isValid() || !inRange(moved))
        return {std::nullopt, outOfRange};
    // A photo that never said its zone is not given one nobody chose.
    if (!zone.writtenOffset(moved.date(), moved.time(), photoOffset))
        moved = CaptureTime(moved.date(), moved.time(), std::nullopt);
    return {moved, QString()};
}

ExifCaptureTags::Shifted ExifCaptureTags::shift(const Exiv2::ExifData &exif, qint64 seconds,
                                                const ZoneChoice &zone, ExifTagEdits &edits)
{
    const std::optional<int> photoOffset = ownOffset(exif);
    std::array<std::optional<CaptureTime>, 3> moved;
    bool any = false;
    for (size_t i = 0; i < moved.size(); ++i) {
        const std::optional<CaptureTime> old = readPair(exif, dateTags[i]);
        if (!old)
            continue;
        any = true;
        const Shifted one = shifted(*old, seconds, zone, photoOffset);
        // One date that cannot be moved refuses the whole photo, before any edit has been queued.
        if (!one.capture)
            return one;
        moved[i] = one.capture;
    }
    if (!any)
        return {std::nullopt, noDate};
    // Queuing starts only here, once each date present has a valid result.
    for (size_t i = 0; i < moved.size(); ++i) {
        if (!moved[i])
            continue;
        edits.setText(dateTags[i].date, ExifService::formatExifDateTime(moved[i]->wallTime()));
        if (const std::optional<int> offset = moved[i]->offsetSeconds())
            edits.setText(dateTags[i].offset, CaptureTime::offsetText(*offset));
    }
    // Same preference as `ownOffset`. A photo with only a digitized date reports that one, so
    // `capture` is set whenever the shift succeeded.
    return {moved[0] ? moved[0] : moved[2] ? moved[2] : moved[1], QString()};
}

} // namespace tarvik
