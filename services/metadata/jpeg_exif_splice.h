#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace tarvik {

// Finds the EXIF APP1 segment of a JPEG and writes a copy of the JPEG with a
// new EXIF block in its place, streaming everything else through unchanged so
// that a large photo never has to sit in memory whole.
class JpegExifSplice
{
public:
    // Where the old EXIF segment sits; start and end are -1 when there is none.
    struct Layout
    {
        qint64 segmentStart = -1; // offset of the 0xFF 0xE1 marker
        qint64 segmentEnd = -1;   // offset just past the segment
        QByteArray tiff;          // the old block's TIFF structure, after "Exif\0\0"
        bool hasExif() const { return segmentStart >= 0; }
    };

    // An APP1 segment counts its two length bytes and the six of "Exif\0\0".
    static constexpr qsizetype maxTiffSize = 0xFFFF - 2 - 6;

    // Walks the marker segments from the start-of-image marker up to the start
    // of the scan. Nothing when the device does not hold a well-formed JPEG
    // header (no SOI, a segment that runs past the end, no scan).
    static std::optional<Layout> locate(QIODevice &jpeg);

    // Writes `jpeg` to `out` with `tiff` framed as its EXIF segment: in place of
    // the old one, or directly after the start-of-image marker when there was
    // none. Every other byte is copied as it was. False on any read or write
    // failure or when `tiff` is too large for one segment.
    static bool write(QIODevice &jpeg, const Layout &layout, const QByteArray &tiff,
                      QIODevice &out);

    // The complete APP1 segment (marker, length, identifier, TIFF structure).
    static QByteArray segment(const QByteArray &tiff);
};

} // namespace tarvik
