#include "services/images/image_decoder.h"

#include "services/images/heif_decoder.h"
#include "services/metadata/image_content_type.h"
#include "services/metadata/jpeg_frame.h"
#include "services/metadata/jpeg_head.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace tarvik {

QImage ImageDecoder::decode(const QString &path, QSize box, Fit fit)
{
    // Qt has no HEIF reader here; judged by content, since phones and the tools
    // that copy from them do not always name the files after it.
    if (ImageContentType::ofFile(path) == ImageContentType::Kind::Heif)
        return HeifDecoder::decode(path, box, fit);
    QImageReader reader(path);
    if (reader.format() == "jpeg") {
        const std::optional<QByteArray> head = JpegHead::read(path);
        if (!head || !plausibleJpeg(*head, reader.device()->size()))
            return {};
    }
    return decode(reader, box, fit);
}

bool ImageDecoder::plausibleJpeg(QByteArrayView head, qint64 fileSize)
{
    const std::optional<JpegFrame> frame = JpegFrame::of(head);
    return frame && frame->refusal(fileSize).isEmpty();
}

QSize ImageDecoder::size(const QString &path)
{
    if (ImageContentType::ofFile(path) == ImageContentType::Kind::Heif)
        return HeifDecoder::size(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
        ? stored.transposed() : stored;
}

bool ImageDecoder::canStandIn(QSize candidate, QSize picture, QSize box, Fit fit)
{
    if (candidate.isEmpty() || picture.isEmpty() || box.isEmpty())
        return false;
    const qint64 cw = candidate.width(), ch = candidate.height();
    const qint64 pw = picture.width(), ph = picture.height();
    // Within a pixel of the height its width implies, or of the width its height
    // implies: a camera's 160 × 120 thumbnail of a 3:2 photo has black bars.
    const bool sameProportions = std::abs(ch * pw - cw * ph) <= pw
                                 || std::abs(cw * ph - ch * pw) <= ph;
    if (!sameProportions)
        return false;
    QSize needed = picture.scaled(box, fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding
                                                         : Qt::KeepAspectRatio);
    if (needed.width() > picture.width())
        needed = picture; // never enlarged
    return cw + 1 >= needed.width() && ch + 1 >= needed.height();
}

QImage ImageDecoder::fitted(QImage image, QSize box, Fit fit)
{
    if (image.isNull() || box.isEmpty())
        return {};
    if (fit == Fit::Contain) {
        if (image.width() > box.width() || image.height() > box.height())
            image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    if (image.size() != box) {
        image = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = image.copy((image.width() - box.width()) / 2, (image.height() - box.height()) / 2,
                           box.width(), box.height());
    }
    return image;
}

QImage ImageDecoder::decode(const QByteArray &bytes, QSize box, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() == "jpeg" && !plausibleJpeg(bytes, bytes.size()))
        return {};
    return decode(reader, box, fit);
}

QImage ImageDecoder::decode(QImageReader &reader, QSize box, Fit fit)
{
    if (box.isEmpty())
        return {};
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        if (qint64(stored.width()) * stored.height() > maxPixels)
            return {};
        // The scaled size applies to the stored pixels, before the orientation turns
        // them; a quarter turn swaps which side the box constrains.
        const QSize target =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
            ? box.transposed() : box;
        const double sx = double(target.width()) / stored.width();
        const double sy = double(target.height()) / stored.height();
        const double scale = fit == Fit::Cover ? std::max(sx, sy) : std::min(sx, sy);
        // Never enlarged while decoding: the JPEG reader then decodes at a fraction
        // of the size inside libjpeg, which is what makes large photos cheap.
        if (scale < 1.0) {
            reader.setScaledSize(QSize(std::max(1, int(std::lround(stored.width() * scale))),
                                       std::max(1, int(std::lround(stored.height() * scale)))));
        }
    }
    return fitted(reader.read(), box, fit);
}

} // namespace tarvik
