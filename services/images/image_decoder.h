#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace tarvik {

// Decodes an image scaled for a box, with its orientation applied, and refuses what
// would take unreasonable memory. HEIC and HEIF photos go through HeifDecoder, the
// rest through Qt's readers. Blocking: call it on a worker thread.
class ImageDecoder
{
public:
    // A file that declares more pixels than this is not decoded at all: a few bytes
    // can declare 60,000 × 60,000 pixels. Qt's own allocation limit (128 MB by
    // default in Qt 6.4) still bounds what a file that declares nothing could take.
    static constexpr qint64 maxPixels = 100'000'000;

    enum class Fit {
        Cover,   // fills the box, centred, the overflow cut off; the result is the box
        Contain, // fits inside the box, never enlarged
    };

    // A null image when the content does not decode or is too large.
    static QImage decode(const QString &path, QSize box, Fit fit);
    static QImage decode(const QByteArray &bytes, QSize box, Fit fit);

    // The picture's size as shown (after its orientation), read from its header;
    // invalid when the header does not say.
    static QSize size(const QString &path);

    // Whether a smaller copy of a picture (a thumbnail stored in the file) of
    // `candidate` pixels can be decoded instead of the picture of `picture` pixels
    // for `box`: it has the picture's proportions, to a pixel of rounding, and is
    // at least as large as the picture would be once scaled for the box.
    // Whether a JPEG whose head (up to its scan) is `head` declares a size that
    // `fileSize` bytes can hold and memory can take: libjpeg allocates for the
    // declared size before it reads the data, so this is asked first.
    static bool plausibleJpeg(QByteArrayView head, qint64 fileSize);

    static bool canStandIn(QSize candidate, QSize picture, QSize box, Fit fit);
    // `image` brought to `box` as decode() would bring a full-size picture.
    static QImage fitted(QImage image, QSize box, Fit fit);

private:
    static QImage decode(QImageReader &reader, QSize box, Fit fit);
};

} // namespace tarvik
