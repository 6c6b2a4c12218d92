#pragma once

#include "services/metadata/exif_tag_edits.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvik {

// Compares an EXIF block with its edited form, as our reader decodes them:
// every tag but the edited ones (maker notes included, as far as exiv2 knows
// them) must come back with the same type, count and bytes, and no tag may
// appear that nobody asked for. What may move is left out: the offsets of the
// Exif and GPS IFDs.
class ExifBlockCheck
{
public:
    // Nothing when only the asked tags changed; otherwise the reason to give.
    static std::optional<QString> difference(const QByteArray &before, const QByteArray &after,
                                             const ExifTagEdits &edits);
};

} // namespace tarvik
