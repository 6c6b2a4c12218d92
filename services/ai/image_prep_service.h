#pragma once

#include "models/prepared_image.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSize>
#include <QString>

#include <optional>

namespace tarvik {

// Turns one image file into a JPEG (quality 80) no larger than a given size on
// its longer side, base64-encoded for the Messages API. Never throws: every
// failure gives nothing. Decoding and encoding run on a small worker pool so a
// 24-megapixel photo never freezes the window.
class ImagePrepService
{
public:
    // Decoder limits, so a file that claims enormous dimensions (a "decompression
    // bomb") is refused before any pixel memory is taken.
    static constexpr qint64 maxSourcePixels = 100'000'000;
    static constexpr int decoderAllocationLimitMb = 512;
    static constexpr qint64 maxFileBytes = 512LL * 1024 * 1024;

    QCoro::Task<std::optional<PreparedImage>> prepareForApi(QString path, int maxDimension) const;

    // The blocking part: decode by content (first frame), scale down, encode as
    // JPEG. Safe to call from any thread.
    static std::optional<QByteArray> encodeForApi(const QByteArray &bytes, int maxDimension);
    // The longer side becomes maxDimension, the other follows the aspect ratio;
    // never enlarged.
    static QSize scaledSize(QSize source, int maxDimension);
};

} // namespace tarvik
