/*
 * Re-encodes one image file as JPEG bytes in memory. Files recognised as HEIF are decoded by
 * libheif, the others by Qt's image readers, and both ways end in the same encoder. Each checks
 * the declared size before decoding and lays transparent pixels on white. A failure at any step
 * gives an empty optional without a reason.
 */
#include "host/desktop/heic_converter.h"

#include "services/images/heif_ptr.h"
#include "services/metadata/image_content_type.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>

#include <memory>
#include <mutex>

namespace tarvik {

namespace {

// The sides are widened to 64 bits before they are multiplied, as 60000 x 60000 would overflow an
// int. A 10000 x 10000 image is exactly at the limit and still accepted.
bool withinLimits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width * height <= HeicConverter::maxPixels;
}

std::optional<QByteArray> encodeJpeg(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(HeicConverter::jpegQuality);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg;
}

// JPEG has no alpha: transparent parts are laid on white, as a viewer shows them.
QImage flattenRgba(const uchar *pixels, int width, int height, int stride)
{
    QImage out(width, height, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, not width * 4, because the decoder may pad them.
        const uchar *in = pixels + qsizetype(y) * stride;
        uchar *row = out.scanLine(y);
        for (int x = 0; x < width; ++x, in += 4, row += 3) {
            const int alpha = in[3];
            // Blends with white, and the 127 rounds to the nearest value. Black at alpha 128 gives
            // (0 + 32385 + 127) / 255 = 127; alpha 255 keeps the colour and alpha 0 gives 255.
            for (int c = 0; c < 3; ++c)
                row[c] = uchar((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return out;
}

// Phones store photos in wide-gamut spaces (Display P3) with an ICC profile; the
// JPEG carries it on so that the colours stay as shot.
QColorSpace iccColorSpace(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    // Only these two types hold raw ICC data. For others, or a profile that cannot be read, the
    // result is an invalid colour space and the JPEG gets no profile from here.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
    if (icc.isEmpty()
        || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
        return {};
    return QColorSpace::fromIccProfile(icc);
}

std::optional<QByteArray> convertHeif(const QString &path)
{
    static std::once_flag once;
    // Conversions may run on several threads; call_once lets one initialise libheif while the
    // others wait for it.
    std::call_once(once, [] { heif_init(nullptr); });

    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context)
        return std::nullopt;
    // Must be set before the file is read, since the limit applies during parsing.
    heif_context_set_maximum_image_size_limit(context.get(), HeicConverter::maxSide);
    const QByteArray native = QFile::encodeName(path);
    if (heif_context_read_from_file(context.get(), native.constData(), nullptr).code
        != heif_error_Ok)
        return std::nullopt;

    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    HeifPtr<const heif_image_handle> handle(rawHandle);
    // The size after rotation and cropping, and the coded size before them.
    if (!withinLimits(heif_image_handle_get_width(handle.get()),
                      heif_image_handle_get_height(handle.get()))
        || !withinLimits(heif_image_handle_get_ispe_width(handle.get()),
                         heif_image_handle_get_ispe_height(handle.get())))
        return std::nullopt;

    HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options)
        return std::nullopt;
    options->ignore_transformations = 0; // rotation, mirroring and cropping applied
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    // The layout must match the code that reads the pixels: four bytes each for flattenRgba, three
    // for Format_RGB888.
    const heif_chroma chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get())
            .code
        != heif_error_Ok)
        return std::nullopt;
    HeifPtr<const heif_image> image(rawImage);

    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded image is measured again, because the earlier check saw only the sizes the file
    // declares.
    if (!pixels || !withinLimits(width, height))
        return std::nullopt;
    // Without alpha, libheif's buffer is wrapped without a copy; it outlives the encoder.
    QImage rgb = alpha ? flattenRgba(pixels, width, height, stride)
                       : QImage(pixels, width, height, stride, QImage::Format_RGB888);
    // This only labels the pixels with the profile; their values are not converted.
    if (const QColorSpace colorSpace = iccColorSpace(handle.get()); colorSpace.isValid())
        rgb.setColorSpace(colorSpace);
    return encodeJpeg(rgb);
}

std::optional<QByteArray> convertWithQt(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read from the header without decoding; a format that cannot tell its size is refused. A
    // quarter turn applied later swaps the sides but leaves the pixel count the same.
    const QSize size = reader.size();
    if (!size.isValid() || !withinLimits(size.width(), size.height()))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so painting has
        // finished before flat is assigned.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    return encodeJpeg(image);
}

} // namespace

std::optional<QByteArray> HeicConverter::toJpeg(const QString &path) const
{
    // There is no second try: a HEIF file that libheif cannot convert is not passed on to Qt.
    if (ImageContentType::ofFile(path) == ImageContentType::Kind::Heif)
        return convertHeif(path);
    return convertWithQt(path);
}

} // namespace tarvik
