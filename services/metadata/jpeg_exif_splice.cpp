/*
 * Swaps or inserts the EXIF segment of a JPEG while streaming the rest. A caller first runs
 * locate(), which walks the marker segments and notes the byte range of the old block, then passes
 * that layout with the same device to write(), which copies the bytes before the range, the new
 * segment and the bytes after it. The layout holds plain offsets, so the input must not change
 * between the two calls.
 */
#include "services/metadata/jpeg_exif_splice.h"

#include "services/metadata/jpeg_markers.h"

#include <QFileDevice>

#include <fcntl.h>

namespace tarvik {

namespace {

using namespace jpeg;

constexpr qint64 copyChunk = 1 << 20;

bool readByte(QIODevice &in, uchar &byte)
{
    char c;
    if (!in.getChar(&c))
        return false;
    byte = uchar(c);
    return true;
}

bool readLength(QIODevice &in, int &length)
{
    // Big-endian, and the count includes these two bytes themselves: 0x01 0x10 gives 272, of which
    // 270 are payload.
    uchar high, low;
    if (!readByte(in, high) || !readByte(in, low))
        return false;
    length = (high << 8) | low;
    return true;
}

// Copies [from, to) of `in` to `out`; `to` < 0 copies to the end.
bool copyRange(QIODevice &in, qint64 from, qint64 to, QIODevice &out)
{
    if (!in.seek(from))
        return false;
    QByteArray buffer(copyChunk, Qt::Uninitialized);
    // -1 stands for "until the end" and is never counted down, so only a read of 0 bytes ends that
    // copy.
    qint64 left = to < 0 ? -1 : to - from;
    while (left != 0) {
        const qint64 want = left < 0 ? copyChunk : std::min(left, copyChunk);
        const qint64 got = in.read(buffer.data(), want);
        if (got < 0)
            return false;
        if (got == 0)
            return left < 0; // the end arrived early when a range was asked for
        if (out.write(buffer.constData(), got) != got)
            return false;
        // Start the disk writing the copy while the rest is still being read,
        // so the flush before the rename has less left to wait for.
        if (auto *file = qobject_cast<QFileDevice *>(&out); file && file->flush())
            ::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        if (left > 0)
            left -= got;
    }
    return true;
}

} // namespace

std::optional<JpegExifSplice::Layout> JpegExifSplice::locate(QIODevice &jpeg)
{
    const qint64 size = jpeg.size();
    if (!jpeg.seek(0) || jpeg.read(2) != QByteArrayLiteral("\xFF\xD8"))
        return std::nullopt;

    Layout layout;
    for (;;) {
        uchar byte;
        if (!readByte(jpeg, byte) || byte != markerPrefix)
            return std::nullopt;
        uchar marker = markerPrefix;
        while (marker == markerPrefix) { // fill bytes may pad before a marker
            if (!readByte(jpeg, marker))
                return std::nullopt;
        }
        if (isStandalone(marker))
            continue;
        if (marker == soi || marker == eoi || marker == 0x00)
            return std::nullopt; // an image without a scan is not one we rewrite

        // Both marker bytes are consumed here, so stepping back two lands on the 0xFF next to the
        // marker code; earlier fill bytes stay outside the segment.
        const qint64 start = jpeg.pos() - 2;
        int length = 0;
        if (!readLength(jpeg, length) || length < 2)
            return std::nullopt;
        const qint64 end = start + 2 + length;
        if (end > size)
            return std::nullopt;
        if (marker == sos)
            return layout;

        // Only the first EXIF segment counts. APP1 also carries other data such as XMP, hence the
        // check of the payload's start.
        if (marker == app1 && !layout.hasExif() && length >= 2 + 6) {
            const QByteArray payload = jpeg.read(length - 2);
            if (payload.size() != length - 2)
                return std::nullopt;
            if (payload.startsWith("Exif")) {
                layout.segmentStart = start;
                layout.segmentEnd = end;
                layout.tiff = payload.mid(6);
            }
        }
        // Lands on the next marker whether or not the payload was read.
        if (!jpeg.seek(end))
            return std::nullopt;
    }
}

QByteArray JpegExifSplice::segment(const QByteArray &tiff)
{
    // A TIFF structure of 100 bytes gives a length of 108 (0x00 0x6C) and a segment of 110 bytes,
    // as the marker is not counted.
    const qsizetype length = 2 + 6 + tiff.size();
    QByteArray out;
    out.reserve(2 + length);
    out.append(char(markerPrefix)).append(char(app1));
    out.append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
    out.append("Exif\0\0", 6);
    out.append(tiff);
    return out;
}

bool JpegExifSplice::write(QIODevice &jpeg, const Layout &layout, const QByteArray &tiff,
                           QIODevice &out)
{
    // A larger block would overflow the 16-bit length field. Checked before anything is written;
    // after a later failure `out` may hold part of the copy.
    if (tiff.isEmpty() || tiff.size() > maxTiffSize)
        return false;
    const QByteArray app1Segment = segment(tiff);
    if (layout.hasExif()) {
        return copyRange(jpeg, 0, layout.segmentStart, out)
            && out.write(app1Segment) == app1Segment.size()
            && copyRange(jpeg, layout.segmentEnd, -1, out);
    }
    return copyRange(jpeg, 0, 2, out) && out.write(app1Segment) == app1Segment.size()
        && copyRange(jpeg, 2, -1, out);
}

} // namespace tarvik
