#pragma once

#include "services/metadata/exif_tag_edits.h"

#include <QByteArray>

#include <optional>

namespace tarvik {

// Makes a list of tag edits in an EXIF block (the TIFF structure) without
// moving anything it was not asked to change. A value that fits where the old
// one is is written there; a larger one is added after the block's existing
// data and only its entry re-pointed. An IFD whose entry list grows is written
// anew at the end and the one offset that leads to it (the header's, a pointer
// tag's or IFD0's link to IFD1) re-pointed, so maker notes, preview IFDs,
// thumbnails and tags nobody named keep their bytes and offsets. The byte order
// stays the block's own.
class TiffBlockPatcher
{
public:
    // The edited block; nothing when its structure is not one that can be
    // changed without guessing (a directory outside the block or overlapping
    // another, a pointer tag of an odd type, a key outside the four IFDs), and
    // the caller then takes the slower road.
    static std::optional<QByteArray> patch(const QByteArray &tiff, const ExifTagEdits &edits);

    // A big-endian block with an empty IFD0, for a JPEG that has none.
    static QByteArray emptyBlock();
};

} // namespace tarvik
