#include "services/metadata/image_metadata_fields.h"

#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <optional>

namespace tarvik {

namespace {

using Fields = ImageMetadataFields;

QString iptcText(const Exiv2::IptcData &iptc, const std::string &bytes)
{
    const auto charset = iptc.findKey(Exiv2::IptcKey(Fields::charsetKey));
    const bool declaredUtf8 = charset != iptc.end() && charset->toString() == Fields::utf8Charset;
    // Without a declaration older programs wrote Latin-1; take UTF-8 when it is valid.
    if (declaredUtf8 || Fields::isUtf8(bytes))
        return QString::fromStdString(bytes);
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// The default-language text of an XMP language alternative.
std::optional<QString> langAltText(const Exiv2::XmpData &xmp, const char *key)
{
    const auto datum = xmp.findKey(Exiv2::XmpKey(key));
    if (datum == xmp.end() || datum->typeId() != Exiv2::langAlt)
        return std::nullopt;
    const auto &texts = static_cast<const Exiv2::LangAltValue &>(datum->value()).value_;
    const auto text = texts.find("x-default");
    if (text == texts.end())
        return std::nullopt;
    return QString::fromStdString(text->second);
}

// The IPTC field, or when it is missing, the XMP field that our writes fill
// alongside it.
void insertIptcOrXmp(QVariantMap &fields, const QString &name, const Exiv2::IptcData &iptc,
                     const Exiv2::XmpData &xmp, const char *iptcKey, const char *xmpKey)
{
    const auto datum = iptc.findKey(Exiv2::IptcKey(iptcKey));
    if (datum != iptc.end()) {
        if (datum->typeId() == Exiv2::string)
            fields.insert(name, iptcText(iptc, datum->toString()));
        return;
    }
    if (const std::optional<QString> text = langAltText(xmp, xmpKey))
        fields.insert(name, *text);
}

} // namespace

bool ImageMetadataFields::isUtf8(const std::string &bytes)
{
    // Stateless, so that a sequence cut off at the end counts as an error too.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    Q_UNUSED(text);
    return !decoder.hasError();
}

QVariantMap ImageMetadataFields::read(const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp,
                                      const Exiv2::ExifData &exif)
{
    QVariantMap fields;
    insertIptcOrXmp(fields, QStringLiteral("caption"), iptc, xmp, captionKey, xmpDescriptionKey);
    insertIptcOrXmp(fields, QStringLiteral("headline"), iptc, xmp, headlineKey, xmpTitleKey);
    const auto description = exif.findKey(Exiv2::ExifKey(descriptionKey));
    if (description != exif.end() && description->typeId() == Exiv2::asciiString)
        fields.insert(QStringLiteral("description"),
                      QString::fromStdString(description->toString()));
    return fields;
}

} // namespace tarvik
