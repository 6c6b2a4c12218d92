// The JPEG segment walk and the APP1 splice: any bytes given as a JPEG must
// give a layout or nothing, and a splice over a located layout must copy every
// byte outside the old segment unchanged.
#include "services/metadata/jpeg_exif_splice.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(in);
    if (!layout)
        return 0;
    if (layout->hasExif()
        && (layout->segmentStart < 2 || layout->segmentEnd <= layout->segmentStart
            || layout->segmentEnd > bytes.size()))
        std::abort();

    // A new block made of the input's own tail, so its size varies with the input.
    const QByteArray tiff = bytes.right(qMin<qsizetype>(bytes.size(), 64));
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!JpegExifSplice::write(source, *layout, tiff, out))
        return 0;
    const QByteArray written = out.data();
    const QByteArray segment = JpegExifSplice::segment(tiff);
    const qint64 cut = layout->hasExif() ? layout->segmentStart : 2;
    const qint64 resume = layout->hasExif() ? layout->segmentEnd : 2;
    const QByteArray expected = bytes.left(cut) + segment + bytes.mid(resume);
    if (written != expected)
        std::abort();
    return 0;
}
