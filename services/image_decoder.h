#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// Decodes an image scaled for a box, with its EXIF orientation applied, and refuses
// what would take unreasonable memory. Blocking: call it on a worker thread.
class ImageDecoder
{
public:
    // A file that declares more pixels than this is not decoded at all: a few bytes
    // can declare 60,000 × 60,000 pixels. Qt's own allocation limit (256 MB by
    // default) still bounds what a file that declares nothing could take.
    static constexpr qint64 maxPixels = 100'000'000;

    enum class Fit {
        Cover,   // fills the box, centred, the overflow cut off; the result is the box
        Contain, // fits inside the box, never enlarged
    };

    // A null image when the content does not decode or is too large.
    static QImage decode(const QString &path, QSize box, Fit fit);
    static QImage decode(const QByteArray &bytes, QSize box, Fit fit);

private:
    static QImage decode(QImageReader &reader, QSize box, Fit fit);
};
