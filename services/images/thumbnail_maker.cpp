#include "services/images/thumbnail_maker.h"

#include "services/images/embedded_thumbnail.h"
#include "services/images/image_decoder.h"

#include <QColorSpace>

namespace tarvik {

namespace {

QImage picture(const QString &path, QSize box, ImageDecoder::Fit fit)
{
    QImage image = EmbeddedThumbnail::read(path, box, fit);
    if (image.isNull())
        image = ImageDecoder::decode(path, box, fit);
    // The store is read by programs that assume sRGB; on a thumbnail the conversion
    // costs next to nothing.
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace

QImage ThumbnailMaker::make(const QString &path, int pixels, const ThumbnailCache &cache)
{
    const QSize square(pixels, pixels);
    const std::optional<ThumbnailCache::Source> source = cache.describe(path);
    if (!source)
        return picture(path, square, ImageDecoder::Fit::Cover);

    const ThumbnailCache::Lookup stored = cache.find(*source, pixels);
    if (!stored.image.isNull())
        return ImageDecoder::fitted(stored.image, square, ImageDecoder::Fit::Cover);
    if (stored.failed)
        return {};

    const QSize size = ImageDecoder::size(path);
    const int folderSize = ThumbnailCache::sizeFor(size, pixels);
    if (folderSize == 0) {
        // A panorama too long for any folder to give its square: made for the row
        // alone. (An unreadable header leaves the decode to judge the file.)
        const QImage image = picture(path, square, ImageDecoder::Fit::Cover);
        if (image.isNull())
            cache.storeFailure(*source);
        return image;
    }
    const QImage thumbnail =
        picture(path, QSize(folderSize, folderSize), ImageDecoder::Fit::Contain);
    if (thumbnail.isNull()) {
        cache.storeFailure(*source);
        return {};
    }
    cache.store(*source, folderSize, thumbnail, size);
    return ImageDecoder::fitted(thumbnail, square, ImageDecoder::Fit::Cover);
}

} // namespace tarvik
