#pragma once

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

    // Reads the file, turns it and replaces it atomically.
    static Result turnFile(const JournalStepHandle &step, const QString &path, Turn turn);
};

} // namespace tarvik
