/*
 * Turns a HEIF file into an sRGB picture fitted to a box, through libheif. A file is opened into a
 * context, its primary picture is checked against the size limits, and then either a suitable
 * thumbnail or the primary itself is decoded, scaled and colour-converted. Declared sizes are
 * checked before any pixels are decoded. Each libheif object goes into a `HeifPtr` as soon as it
 * is obtained, so every early return releases it, and a failure ends in a null image or an invalid
 * size.
 */
#include "services/images/heif_decoder.h"

#include "services/images/heif_ptr.h"

#include <QColorSpace>
#include <QFile>

#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

namespace {

bool ok(heif_error error)
{
    return error.code == heif_error_Ok;
}

QSize shownSize(const heif_image_handle *handle)
{
    return {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
}

bool withinLimits(QSize size)
{
    // Multiplied in 64 bits: 60,000 × 60,000 is 3.6 billion, more than an int holds. Exactly
    // `maxPixels`, such as 10,000 × 10,000, still passes.
    return !size.isEmpty() && qint64(size.width()) * size.height() <= ImageDecoder::maxPixels;
}

HeifPtr<heif_context> openContext(const QString &path)
{
    // Decodes may start on several threads at once; the flag lets one of them initialise libheif
    // while the others wait.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    HeifPtr<heif_context> context(heif_context_alloc());
    if (!context)
        return {};
    // Set before reading, because the limit applies while the file is parsed.
    heif_context_set_maximum_image_size_limit(context.get(), HeifDecoder::maxSide);
    const QByteArray native = QFile::encodeName(path);
    if (!ok(heif_context_read_from_file(context.get(), native.constData(), nullptr)))
        return {};
    return context;
}

HeifPtr<const heif_image_handle> primaryHandle(heif_context *context)
{
    heif_image_handle *handle = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context, &handle)))
        return {};
    // Owned before the checks, so a refusal releases it. Both sizes count: a file may show a 100 ×
    // 100 crop of a picture coded at 20,000 × 20,000, which is 400 million pixels to decode.
    HeifPtr<const heif_image_handle> owned(handle);
    // The size after rotation and cropping, and the coded size before them.
    if (!withinLimits(shownSize(handle))
        || !withinLimits(QSize(heif_image_handle_get_ispe_width(handle),
                               heif_image_handle_get_ispe_height(handle))))
        return {};
    return owned;
}

// Phones store photos in wide-gamut spaces (Display P3) with an ICC profile.
QColorSpace iccColorSpace(const heif_image_handle *handle)
{
    // Only ICC profiles are read. Any other kind gives an invalid colour space, and the caller
    // then leaves the colours as decoded.
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
    if (icc.isEmpty() || !ok(heif_image_handle_get_raw_color_profile(handle, icc.data())))
        return {};
    return QColorSpace::fromIccProfile(icc);
}

// The image of `handle`, fitted to the box; null when it does not decode.
QImage decodeHandle(const heif_image_handle *handle, QSize box, ImageDecoder::Fit fit)
{
    HeifPtr<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->ignore_transformations = 0; // rotation, mirroring and cropping applied
    // The QImage formats used below hold 8 bits per channel.
    options->convert_hdr_to_8bit = 1;
    // Chooses both the layout asked of libheif and the QImage format that reads it; the two must
    // agree, or the pixels would be misread.
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image *raw = nullptr;
    if (!ok(heif_decode_image(handle, &raw, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get())))
        return {};
    HeifPtr<const heif_image> image(raw);
    const QSize size(heif_image_get_width(image.get(), heif_channel_interleaved),
                     heif_image_get_height(image.get(), heif_channel_interleaved));
    int stride = 0;
    const uint8_t *pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The decoded size is compared with the declared one, since the limits and the choice of
    // thumbnail relied on the declaration.
    if (!pixels || !withinLimits(size) || size != shownSize(handle))
        return {};
    // Wraps libheif's buffer without copying it. Rows may be padded, so the stride is passed
    // along.
    const QImage wrapped(pixels, size.width(), size.height(), stride,
                         alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage out = ImageDecoder::fitted(wrapped, box, fit);
    // `fitted` returns its input unchanged when nothing needs scaling, as for 1500 × 1000
    // contained in 2048 × 2048, and the result then still points into libheif's buffer.
    if (out.constBits() == wrapped.constBits())
        out = wrapped.copy(); // libheif's buffer goes with `image`
    // Converted after scaling, so fewer pixels are touched: 4000 × 3000 contained in 2048 × 2048
    // leaves 2048 × 1536, about a quarter.
    if (const QColorSpace space = iccColorSpace(handle); space.isValid()) {
        out.setColorSpace(space);
        if (space != QColorSpace(QColorSpace::SRgb))
            out.convertToColorSpace(QColorSpace::SRgb);
    }
    return out;
}

// The smallest thumbnail the file carries that can stand in for the primary picture.
HeifPtr<const heif_image_handle> usableThumbnail(const heif_image_handle *primary, QSize box,
                                                 ImageDecoder::Fit fit)
{
    const QSize picture = shownSize(primary);
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    HeifPtr<const heif_image_handle> best;
    // Runs to the number of IDs actually written, which may be less than the count asked for.
    for (int i = 0; i < listed; ++i) {
        heif_image_handle *raw = nullptr;
        if (!ok(heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &raw)))
            continue;
        HeifPtr<const heif_image_handle> thumbnail(raw);
        const QSize size = shownSize(raw);
        // For a 4032 × 3024 photo, a 320 × 240 thumbnail serves a contained box of 256, which
        // needs 256 × 192, but not one of 2048, which needs 2048 × 1536.
        if (!withinLimits(size) || !ImageDecoder::canStandIn(size, picture, box, fit))
            continue;
        // Compared by area, as fewer pixels decode faster; on a tie the one listed first stays.
        if (!best || qint64(size.width()) * size.height()
                         < qint64(shownSize(best.get()).width()) * shownSize(best.get()).height())
            best = std::move(thumbnail);
    }
    return best;
}

} // namespace

// Parses the file without decoding pixels. The same limits apply as in `decode`, so a picture too
// large to decode has an invalid size here too.
QSize HeifDecoder::size(const QString &path)
{
    const HeifPtr<heif_context> context = openContext(path);
    if (!context)
        return {};
    const HeifPtr<const heif_image_handle> primary = primaryHandle(context.get());
    return primary ? shownSize(primary.get()) : QSize();
}

QImage HeifDecoder::decode(const QString &path, QSize box, ImageDecoder::Fit fit)
{
    if (box.isEmpty())
        return {};
    const HeifPtr<heif_context> context = openContext(path);
    if (!context)
        return {};
    const HeifPtr<const heif_image_handle> primary = primaryHandle(context.get());
    if (!primary)
        return {};
    // A thumbnail that fails to decode, or decodes to another size than it declared,
    // leaves the primary picture to do the work.
    if (const auto thumbnail = usableThumbnail(primary.get(), box, fit)) {
        // Uses the same box and fit as the primary would, so the caller gets the same kind of
        // result either way.
        const QImage image = decodeHandle(thumbnail.get(), box, fit);
        if (!image.isNull())
            return image;
    }
    return decodeHandle(primary.get(), box, fit);
}

} // namespace tarvik
