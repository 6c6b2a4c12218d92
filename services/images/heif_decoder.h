#pragma once

#include "services/images/image_decoder.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tarvik {

// HEIC and HEIF photos (HEVC and AV1 stills) through libheif, with the file's own
// rotation, mirroring and crop applied and the colours brought to sRGB. Blocking:
// call it on a worker thread.
class HeifDecoder
{
public:
    // libheif's own bound on either side, checked while the file is parsed.
    static constexpr int maxSide = 32768;

    // The primary picture's size as shown; invalid when the file is no HEIF or is
    // damaged.
    static QSize size(const QString &path);

    // The primary picture brought to `box` as ImageDecoder::decode does. The file's
    // own thumbnail serves instead when it is at least as large as the result and
    // has the picture's proportions: decoding a phone's 12 MP photo takes a few
    // hundred milliseconds, its thumbnail a few. A null image when the file does
    // not decode or declares more than ImageDecoder::maxPixels.
    static QImage decode(const QString &path, QSize box, ImageDecoder::Fit fit);
};

} // namespace tarvik
