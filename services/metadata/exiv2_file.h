#pragma once

#include "services/metadata/image_content_type.h"

#include <QString>

#include <memory>

namespace Exiv2 {
class Image;
}

namespace tarvik {

// The one way the program opens a file with exiv2, for the app and the host alike.
class Exiv2File
{
public:
    // The exiv2 image of `path` for a format our own look at the content already
    // recognised, with its metadata not yet read; nothing for an unknown format.
    // The reader is built directly: the library's factory would detect the format
    // on its own (video parsers included) and open the file once more to do it.
    // Only a TIFF is checked with exiv2 too, so that camera raw files built on
    // TIFF are left alone. The file goes through a file reader of our own, so no
    // path is ever taken for a URL. Throws exiv2's errors.
    static std::unique_ptr<Exiv2::Image> open(const QString &path, ImageContentType::Kind kind);
};

} // namespace tarvik
