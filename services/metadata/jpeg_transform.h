#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvik {

// One of the eight ways to turn or mirror a picture by whole pixels, applied to
// a JPEG through libjpeg-turbo. Losslessly (the compressed blocks rearranged)
// when the picture's size allows it, else decoded and encoded again at the
// quality and chroma subsampling estimated from the original. The result holds
// the picture alone (its own markers, no APPn or comment segments of the
// original); JpegRotation puts those back.
class JpegTransform
{
public:
    // The same values and order as TurboJPEG's TJXOP_*.
    enum class Op { None, FlipH, FlipV, Transpose, Transverse, Rot90, Rot180, Rot270 };

    struct Result
    {
        QByteArray jpeg;
        QString error; // empty on success
        bool lossless = false;
    };

    static Result apply(const QByteArray &jpeg, Op op);
    // Whether apply() moves whole blocks only: the edges that the operation
    // moves are whole units of blocks.
    static bool isPerfect(const QByteArray &jpeg, Op op);

    // `second` after `first`, as one operation.
    static Op then(Op first, Op second);
    // The operation that shows a picture stored with EXIF `orientation` upright.
    static Op fromOrientation(int orientation);
    static bool swapsAxes(Op op);
    // The EXIF orientation under which a picture stored as it is shows as
    // `op` would turn it; the inverse of fromOrientation.
    static int toOrientation(Op op);

    // Moves the pixels of a `width` × `height` picture of `bytesPerPixel`
    // bytes each as `op` turns it; `to` holds as many bytes as `from`.
    static void turnPixels(const unsigned char *from, unsigned char *to, int width, int height,
                           int bytesPerPixel, Op op);

    // The IJG quality (1-100) whose scaled standard table comes nearest the
    // file's luminance table; nothing without one.
    static std::optional<int> estimatedQuality(const QByteArray &jpeg);
};

} // namespace tarvik
