/*
 * Maps an already recognised content kind to the matching exiv2 image class and returns it unread,
 * after making sure the library is set up.
 */
#include "services/metadata/exiv2_file.h"

#include "services/metadata/exiv2_runtime.h"

#include <QFile>

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace tarvik {

std::unique_ptr<Exiv2::Image> Exiv2File::open(const QString &path, ImageContentType::Kind kind)
{
    Exiv2Runtime::prepare();
    const std::string native = QFile::encodeName(path).toStdString();
    if (kind == ImageContentType::Kind::Tiff) {
        // The probe lives only in this block, so its file is closed before the reader below opens
        // the same path.
        Exiv2::FileIo probe(native);
        if (Exiv2::ImageFactory::getType(probe) != Exiv2::ImageType::tiff)
            return {};
    }
    // The image constructors take this reader over; for an unknown kind it is freed on return. The
    // `false` arguments tell exiv2 not to create a new, empty image.
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(native));
    switch (kind) {
    case ImageContentType::Kind::Jpeg: return std::make_unique<Exiv2::JpegImage>(io, false);
    case ImageContentType::Kind::Png: return std::make_unique<Exiv2::PngImage>(io, false);
    case ImageContentType::Kind::Tiff: return std::make_unique<Exiv2::TiffImage>(io, false);
    case ImageContentType::Kind::WebP: return std::make_unique<Exiv2::WebPImage>(io);
    case ImageContentType::Kind::Heif: return std::make_unique<Exiv2::BmffImage>(io, false);
    case ImageContentType::Kind::Unknown: break;
    }
    return {};
}

} // namespace tarvik
