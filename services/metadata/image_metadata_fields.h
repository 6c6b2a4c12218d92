#pragma once

#include <QVariantMap>

namespace Exiv2 {
class ExifData;
class IptcData;
class XmpData;
} // namespace Exiv2

namespace tarvik {

// The title, caption and description of an image from its decoded metadata
// blocks, the same for every way the blocks were read.
class ImageMetadataFields
{
public:
    // Any of "caption", "headline" and "description". Where an IPTC field is
    // missing (WebP has no IPTC block; some programs write XMP only), the XMP
    // title or description stands in for it. IPTC texts are UTF-8 when declared
    // so or valid as such, else Latin-1.
    static QVariantMap read(const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp,
                            const Exiv2::ExifData &exif);
    static bool isUtf8(const std::string &bytes);

    static constexpr const char *headlineKey = "Iptc.Application2.Headline";
    static constexpr const char *captionKey = "Iptc.Application2.Caption";
    static constexpr const char *charsetKey = "Iptc.Envelope.CharacterSet";
    static constexpr const char *descriptionKey = "Exif.Image.ImageDescription";
    static constexpr const char *xmpTitleKey = "Xmp.dc.title";
    static constexpr const char *xmpDescriptionKey = "Xmp.dc.description";
    // ISO 2022 escape that marks IPTC texts as UTF-8.
    static constexpr const char *utf8Charset = "\x1B%G";
};

} // namespace tarvik
