#include "services/image_decoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

QImage ImageDecoder::decode(const QString &path, QSize box, Fit fit)
{
    QImageReader reader(path);
    return decode(reader, box, fit);
}

QImage ImageDecoder::decode(const QByteArray &bytes, QSize box, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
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
    QImage image = reader.read();
    if (image.isNull())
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
