#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvik {

// The EXIF item of a HEIF or AVIF file, found through libheif: it reads the
// box structure under every brand and item layout that cameras and phones
// write, and hands over the item's bytes without decoding the picture or
// looking at the colour profile or the XMP item.
class HeifExifBlock
{
public:
    // No EXIF item of a photo comes near this; a larger one is not read.
    static constexpr qsizetype maxItemSize = 16 * 1024 * 1024;

    // The TIFF structure of the EXIF item of the primary image (or, failing
    // that, of another top-level image). Empty when the file has no EXIF item;
    // nothing when libheif cannot read the file's structure.
    static std::optional<QByteArray> tiffOf(const QString &path);

    // The TIFF structure inside an EXIF item: the item starts with the offset of
    // the TIFF header after its first four bytes; some writers get that offset
    // wrong, so the header is also looked for just after it. Empty when none.
    static QByteArray tiffOfItem(const QByteArray &item);
};

} // namespace tarvik
