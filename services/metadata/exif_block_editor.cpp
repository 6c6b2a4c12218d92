#include "services/metadata/exif_block_editor.h"

#include "services/writes/atomic_file.h"
#include "services/writes/atomic_file_group.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/jpeg_exif_splice.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The rounding rule of the position's own conversion, in exiv2's value type.
Exiv2::URationalValue dmsRationalValue(double decimal)
{
    Exiv2::URationalValue value;
    for (const GpsRational &part : GpsLocation::decimalToDmsRationals(decimal))
        value.value_.emplace_back(uint32_t(part.numerator), uint32_t(part.denominator));
    return value;
}

void setText(Exiv2::ExifData &exif, const char *key, const QString &text)
{
    const Exiv2::AsciiValue value(text.toStdString());
    exif[key].setValue(&value);
}

// Groups whose tags must survive the encoder. IFD0 tags are left out of this
// check because the encoder rightly drops the few that have no place in a JPEG.
bool mustSurvive(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    return group == "Photo" || group == "GPSInfo" || group == "Iop" || group == "Thumbnail"
        || Exiv2::ExifTags::isMakerGroup(group);
}

// The encoder may silently drop large tags to fit a JPEG segment; a block that
// lost anything it should have kept is not written.
bool keepsEverything(const Exiv2::ExifData &expected, const QByteArray &tiff)
{
    Exiv2::ExifData written;
    Exiv2::ExifParser::decode(written, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                              uint32_t(tiff.size()));
    for (const Exiv2::Exifdatum &datum : expected) {
        if (mustSurvive(datum) && written.findKey(Exiv2::ExifKey(datum.key())) == written.end())
            return false;
    }
    // What this program writes, and the orientation it must keep, must come
    // back with the very values.
    static const std::array<std::string, 4> checked = {
        "Exif.Image.DateTime", "Exif.Image.Orientation", "Exif.Photo.DateTimeOriginal",
        "Exif.Photo.DateTimeDigitized"};
    for (const Exiv2::Exifdatum &datum : expected) {
        const bool ours = datum.groupName() == "GPSInfo"
            || std::find(checked.begin(), checked.end(), datum.key()) != checked.end();
        if (!ours)
            continue;
        const auto after = written.findKey(Exiv2::ExifKey(datum.key()));
        if (after == written.end() || after->toString() != datum.toString())
            return false;
    }
    return true;
}

QByteArray encodeBlock(const Exiv2::ExifData &exif, const QByteArray &original,
                       Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    QByteArray inPlace = original;
    inPlace.detach();
    // Given the old block, exiv2 updates it in place when every new value fits
    // where the old one was, which keeps its layout (and any offsets that maker
    // notes rely on) exactly; otherwise it builds a new block in `blob`.
    const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
        blob, reinterpret_cast<const Exiv2::byte *>(inPlace.constData()),
        uint32_t(inPlace.size()), order, exif);
    if (method == Exiv2::wmNonIntrusive && !inPlace.isEmpty())
        return inPlace;
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

} // namespace

const QString ExifBlockEditor::notJpeg = QStringLiteral("not a JPEG image inside");
const QString ExifBlockEditor::unreadableBlock =
    QStringLiteral("its EXIF data could not be read cleanly");

void ExifBlockEditor::writeDateTags(Exiv2::ExifData &exif, const QString &text)
{
    setText(exif, "Exif.Image.DateTime", text);
    setText(exif, "Exif.Photo.DateTimeOriginal", text);
    setText(exif, "Exif.Photo.DateTimeDigitized", text);
}

void ExifBlockEditor::removeGpsTags(Exiv2::ExifData &exif)
{
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->groupName() == "GPSInfo")
            it = exif.erase(it);
        else
            ++it;
    }
}

void ExifBlockEditor::writeGpsTags(Exiv2::ExifData &exif, const GpsLocation &location)
{
    setText(exif, "Exif.GPSInfo.GPSLatitudeRef",
            location.latitude() >= 0 ? QStringLiteral("N") : QStringLiteral("S"));
    const auto latitude = dmsRationalValue(location.latitude());
    exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
    setText(exif, "Exif.GPSInfo.GPSLongitudeRef",
            location.longitude() >= 0 ? QStringLiteral("E") : QStringLiteral("W"));
    const auto longitude = dmsRationalValue(location.longitude());
    exif["Exif.GPSInfo.GPSLongitude"].setValue(&longitude);

    // An altitude beyond what an unsigned rational in thousandths can hold is
    // left out rather than written as a wrapped-around number.
    const std::optional<double> altitude = location.altitude();
    const double thousandths = altitude ? std::round(std::fabs(*altitude) * 1000.0) : 0.0;
    if (altitude && std::isfinite(thousandths)
        && thousandths <= double(std::numeric_limits<uint32_t>::max())) {
        Exiv2::DataValue ref(Exiv2::unsignedByte);
        ref.read(*altitude < 0 ? "1" : "0");
        exif["Exif.GPSInfo.GPSAltitudeRef"].setValue(&ref);
        Exiv2::URationalValue value;
        value.value_.assign(1, Exiv2::URational(uint32_t(thousandths), 1000));
        exif["Exif.GPSInfo.GPSAltitude"].setValue(&value);
    }
}

ExifWriteResult ExifBlockEditor::rewrite(const QString &path,
                                         const std::function<void(Exiv2::ExifData &)> &change,
                                         AtomicFileGroup *group)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ExifWriteResult::failed(QStringLiteral("no such file"));
    // Only regular files: opening a named pipe would wait for a writer forever.
    if (!info.isFile())
        return ExifWriteResult::failed(QStringLiteral("not a regular file"));
    Exiv2Runtime::prepare();
    try {
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly))
            return ExifWriteResult::failed(original.errorString());
        const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(original);
        if (!layout)
            return ExifWriteResult::failed(notJpeg);

        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::bigEndian; // a new block is big-endian
        if (layout->hasExif() && !layout->tiff.isEmpty()) {
            Exiv2Runtime::startCounting();
            order = Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte *>(layout->tiff.constData()),
                uint32_t(layout->tiff.size()));
            if (Exiv2Runtime::complaints() > 0 || order == Exiv2::invalidByteOrder)
                return ExifWriteResult::failed(unreadableBlock);
        }
        change(exif);

        const QByteArray tiff = encodeBlock(exif, layout->tiff, order);
        if (tiff.isEmpty() || tiff.size() > JpegExifSplice::maxTiffSize
            || !keepsEverything(exif, tiff))
            return ExifWriteResult::failed(QStringLiteral("the new EXIF data would not fit "
                                                          "without losing tags"));
        const auto write = [&](QIODevice &out) {
            return JpegExifSplice::write(original, *layout, tiff, out);
        };
        const AtomicFile::Result replaced =
            group ? group->stage(path, write, original.handle())
                  : AtomicFile::replace(path, write, AtomicFile::Links::FollowNamed,
                                        original.handle());
        if (!replaced.ok)
            return ExifWriteResult::failed(replaced.error);
        return ExifWriteResult::written();
    } catch (const std::exception &e) {
        return ExifWriteResult::failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return ExifWriteResult::failed(unreadableBlock);
    }
}
