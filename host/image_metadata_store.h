#pragma once

#include "models/journal_step_handle.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace tarvik {

// Title and caption metadata of image files, on exiv2: the IPTC headline and
// caption/abstract, the EXIF image description, and XMP dc:title/dc:description
// written alongside so that other photo programs see the same texts.
class ImageMetadataStore
{
public:
    struct WriteResult
    {
        enum class Failure { None, Open, Destination, Write };
        Failure failure = Failure::None;
        QString detail; // the library's or the system's text, for diagnostics

        bool ok() const { return failure == Failure::None; }
    };

    ImageMetadataStore();

    // Any of "caption", "headline" and "description"; empty on every failure. Where
    // an IPTC field is missing (WebP has no IPTC block; some programs write XMP
    // only), the XMP title or description stands in for it.
    QVariantMap read(const QString &path) const;

    // Rewrites the file through a temporary copy and an atomic rename; the format
    // stays the file's own. Only JPEG, PNG, TIFF and WebP content is ever rewritten.
    // The rewrite is recorded for undo in `step`.
    WriteResult write(const JournalStepHandle &step, const QString &path,
                      const std::optional<QString> &title,
                      const std::optional<QString> &caption) const;
};

} // namespace tarvik
