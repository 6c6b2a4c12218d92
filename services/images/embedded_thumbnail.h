#pragma once

#include "services/images/image_decoder.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tarvik {

// The small copy of a photo that cameras and phones store in a JPEG's EXIF block.
// Decoding it takes well under a millisecond where the photo itself takes tens.
// Blocking: call it on a worker thread.
class EmbeddedThumbnail
{
public:
    // The stored thumbnail turned by the photo's EXIF orientation and brought to
    // `box` as ImageDecoder::decode would bring the photo, when it can stand in for
    // the photo (ImageDecoder::canStandIn). A null image when the file is no JPEG,
    // has no thumbnail, or its thumbnail is too small, of other proportions,
    // damaged or of another size than it declares; the caller then decodes the photo.
    static QImage read(const QString &path, QSize box, ImageDecoder::Fit fit);
};

} // namespace tarvik
