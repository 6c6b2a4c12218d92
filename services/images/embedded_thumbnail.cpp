#include "services/images/embedded_thumbnail.h"

#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/image_content_type.h"
#include "services/metadata/jpeg_exif_splice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <exiv2/exiv2.hpp>

namespace tarvik {

namespace {

// A thumbnail is small; one that declares more is not one.
constexpr qint64 maxThumbnailPixels = 4'000'000;

// A JPEG cut short still decodes: the reader pads the missing part and only warns.
bool endsWithEndOfImage(const QByteArray &jpeg)
{
    qsizetype end = jpeg.size();
    while (end > 0 && jpeg.at(end - 1) == '\0')
        --end; // some cameras pad the thumbnail to a fixed length
    return end >= 2 && jpeg.at(end - 2) == '\xFF' && jpeg.at(end - 1) == '\xD9';
}

// The reader pads missing data with blocks of exact mid-grey (all coefficients
// zero), so a thumbnail whose last row is entirely that grey ran out of data: its
// header declared more than it holds.
bool endsInPadding(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(rgb.height() - 1));
    for (int x = 0; x < rgb.width(); ++x) {
        if ((row[x] & 0xFFFFFF) != 0x808080)
            return false;
    }
    return true;
}

QImage decodeThumbnail(QByteArray bytes, QSize declared)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false); // the photo's orientation counts, not the thumbnail's
    const QByteArray format = reader.format();
    const bool jpeg = format == "jpeg";
    if (!jpeg && format != "tiff")
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxThumbnailPixels
        || (declared.isValid() && declared != size) || (jpeg && !endsWithEndOfImage(bytes)))
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != size || (jpeg && endsInPadding(image)))
        return {};
    return image;
}

// As the JPEG reader turns the photo: mirrored first, then a quarter turn clockwise.
QImage oriented(QImage image, QImageIOHandler::Transformations turn)
{
    image = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                           turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

QSize declaredSize(const Exiv2::ExifData &exif)
{
    const auto width = exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.ImageWidth"));
    const auto height = exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.ImageLength"));
    if (width == exif.end() || height == exif.end() || width->count() != 1
        || height->count() != 1)
        return {};
    return {int(width->toLong()), int(height->toLong())};
}

} // namespace

QImage EmbeddedThumbnail::read(const QString &path, QSize box, ImageDecoder::Fit fit)
{
    if (box.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)
        || ImageContentType::sniff(file.peek(ImageContentType::headLength))
            != ImageContentType::Kind::Jpeg)
        return {};
    const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(file);
    if (!layout || layout->tiff.isEmpty() || !file.seek(0))
        return {};

    QImageReader photo(&file, "jpeg");
    photo.setAutoTransform(true);
    const QSize stored = photo.size();
    if (!stored.isValid())
        return {};
    const QImageIOHandler::Transformations turn = photo.transformation();
    // The thumbnail is stored the way the photo is, before the orientation turns both.
    const QSize storedBox =
        turn.testFlag(QImageIOHandler::TransformationRotate90) ? box.transposed() : box;

    Exiv2Runtime::prepare();
    QByteArray bytes;
    QSize declared;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif,
                                  reinterpret_cast<const Exiv2::byte *>(layout->tiff.constData()),
                                  uint32_t(layout->tiff.size()));
        const Exiv2::ExifThumbC thumbnail(exif);
        const Exiv2::DataBuf data = thumbnail.copy();
        if (data.size_ <= 0)
            return {};
        bytes = QByteArray(reinterpret_cast<const char *>(data.pData_), data.size_);
        declared = declaredSize(exif);
    } catch (...) {
        return {};
    }
    const QImage image = decodeThumbnail(bytes, declared);
    if (image.isNull() || !ImageDecoder::canStandIn(image.size(), stored, storedBox, fit))
        return {};
    return ImageDecoder::fitted(oriented(image, turn), box, fit);
}

} // namespace tarvik
