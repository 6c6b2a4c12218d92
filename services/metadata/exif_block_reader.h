#pragma once

#include <QByteArray>
#include <QString>

#include <exiv2/exif.hpp>

#include <optional>

namespace tarvik {

// Reads the EXIF tags of an image file, judged by its content: JPEG, TIFF,
// PNG, WebP and HEIF/AVIF. Only the EXIF block is taken out of its container
// and decoded, so a broken colour profile, XMP packet or IPTC record elsewhere
// in the file costs that part alone and never the capture date beside it.
//
// Reads are bounded: containers are walked header by header, only the EXIF
// block is read whole (a TIFF file, which is one big EXIF structure, is mapped
// rather than read) and a block above `maxBlockSize` is not read at all.
class ExifBlockReader
{
public:
    static constexpr qint64 maxBlockSize = 16 * 1024 * 1024;

    // The file's EXIF tags: an empty set when it holds no EXIF block; nothing
    // when it is no image of those kinds, cannot be read or its block cannot be
    // decoded. Never throws.
    static std::optional<Exiv2::ExifData> read(const QString &path);
    // The tags of a TIFF block already taken out of its container (an empty set
    // for an empty block); nothing when it cannot be decoded. Never throws.
    static std::optional<Exiv2::ExifData> decodeBlock(const QByteArray &tiff);
};

} // namespace tarvik
