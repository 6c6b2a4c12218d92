#pragma once

#include "services/metadata/jpeg_transform.h"
#include "services/writes/atomic_file.h"

#include <QByteArray>
#include <QString>

namespace tarvik {

// Turns a JPEG by a quarter or half turn as the user sees it (its EXIF
// orientation taken into account) without decoding it where its size allows
// (JpegTransform). The result shows upright with an EXIF orientation of 1: the
// EXIF block is edited in place (orientation, pixel dimensions, the embedded
// thumbnail turned as well), an XMP orientation is set to 1, and every other
// segment before the picture, and any data after it, is kept byte for byte.
class JpegRotation
{
public:
    enum class Turn { Right, Left, Half };

    struct Result
    {
        QByteArray jpeg;
        QString error; // empty on success
        bool lossless = false;
    };

    static Result turn(const QByteArray &jpeg, Turn turn);
    // The turn as the transform's operation on a picture stored upright.
    static JpegTransform::Op operation(Turn turn);

    // The same turn without touching the picture: the EXIF orientation (and an
    // XMP one) is set to show it turned, every other byte kept. Lossless for any
    // size; for viewers that honour the tag, which nearly all do.
    static Result orient(const QByteArray &jpeg, Turn turn);

    // Whether turn() can move whole blocks only; false when the picture's size
    // makes it encode the picture again (or it is no JPEG).
    static bool turnsLosslessly(const QByteArray &jpeg, Turn turn);

    // Reads the file, turns it (or with `tagOnly` sets its orientation) and
    // replaces it atomically.
    static Result turnFile(const JournalStepHandle &step, const QString &path, Turn turn,
                           bool tagOnly = false);
};

} // namespace tarvik
