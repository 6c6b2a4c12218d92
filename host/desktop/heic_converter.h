#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvik {

// Turns a HEIC/HEIF photo (or any other image Qt reads) into JPEG bytes at full
// size, with the file's orientation applied. Nothing is written to disk.
class HeicConverter
{
public:
    // Larger images are refused before any pixel is decoded: decoding 100 MP
    // already takes about 300 MB, and a small crafted file can claim far more.
    static constexpr qint64 maxPixels = 100'000'000;
    // libheif's own bound on either side, checked while the file is parsed.
    static constexpr int maxSide = 32768;
    static constexpr int jpegQuality = 85;

    std::optional<QByteArray> toJpeg(const QString &path) const;
};

} // namespace tarvik
