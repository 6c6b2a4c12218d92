#pragma once

#include "services/metadata/jpeg_transform.h"

#include <QByteArray>
#include <QString>

namespace tarvik {

// Turns a PNG by whole pixels without changing anything else about it. Its rows
// are decoded through libpng as stored (palette indices stay indices, sample
// depth and colour type stay, interlacing too) and encoded again the same way,
// which loses nothing; the new header and picture data then take the places of
// the old ones among the file's own chunks, so every other chunk (palette,
// transparency, background colour, gamma, chromaticities, colour profile,
// texts, EXIF) stays byte for byte. The physical pixel size swaps its axes on a
// quarter turn. Animated PNGs are refused: their frames would not follow.
class PngRotation
{
public:
    struct Result
    {
        QByteArray png;
        QString error; // empty on success
    };

    static bool isPng(const QByteArray &bytes);
    static Result turn(const QByteArray &png, JpegTransform::Op op);
};

} // namespace tarvik
