#include "host/image_metadata_store.h"

#include "services/atomic_file.h"
#include "services/exiv2_file.h"
#include "services/exiv2_runtime.h"
#include "services/image_content_type.h"

#include <QFile>
#include <QStringDecoder>

#include <exiv2/exiv2.hpp>

#include <memory>

namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

const char *const headlineKey = "Iptc.Application2.Headline";
const char *const captionKey = "Iptc.Application2.Caption";
const char *const charsetKey = "Iptc.Envelope.CharacterSet";
const char *const descriptionKey = "Exif.Image.ImageDescription";
const char *const xmpTitleKey = "Xmp.dc.title";
const char *const xmpDescriptionKey = "Xmp.dc.description";
// ISO 2022 escape that marks IPTC texts as UTF-8.
const char *const utf8Charset = "\x1B%G";

// Opens the file with exiv2 and reads its metadata. Throws exiv2's errors.
ImagePtr openImage(const QString &path, ImageContentType::Kind kind)
{
    ImagePtr image = Exiv2File::open(path, kind);
    if (image)
        image->readMetadata();
    return image;
}

bool isUtf8(const std::string &bytes)
{
    // Stateless, so that a sequence cut off at the end counts as an error too.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString iptcText(const Exiv2::IptcData &iptc, const std::string &bytes)
{
    const auto charset = iptc.findKey(Exiv2::IptcKey(charsetKey));
    const bool declaredUtf8 = charset != iptc.end() && charset->toString() == utf8Charset;
    // Without a declaration older programs wrote Latin-1; take UTF-8 when it is valid.
    if (declaredUtf8 || isUtf8(bytes))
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
// alongside it: WebP has no IPTC block at all.
void insertIptcOrXmp(QVariantMap &fields, const QString &name, const Exiv2::Image &image,
                     const char *iptcKey, const char *xmpKey)
{
    const Exiv2::IptcData &iptc = image.iptcData();
    const auto datum = iptc.findKey(Exiv2::IptcKey(iptcKey));
    if (datum != iptc.end()) {
        if (datum->typeId() == Exiv2::string)
            fields.insert(name, iptcText(iptc, datum->toString()));
        return;
    }
    if (const std::optional<QString> text = langAltText(image.xmpData(), xmpKey))
        fields.insert(name, *text);
}

QVariantMap readFields(const Exiv2::Image &image)
{
    QVariantMap fields;
    insertIptcOrXmp(fields, QStringLiteral("caption"), image, captionKey, xmpDescriptionKey);
    insertIptcOrXmp(fields, QStringLiteral("headline"), image, headlineKey, xmpTitleKey);

    const Exiv2::ExifData &exif = image.exifData();
    const auto description = exif.findKey(Exiv2::ExifKey(descriptionKey));
    if (description != exif.end() && description->typeId() == Exiv2::asciiString)
        fields.insert(QStringLiteral("description"),
                      QString::fromStdString(description->toString()));
    return fields;
}

// Sets the default language of an XMP language alternative, keeping the others.
void setLangAlt(Exiv2::XmpData &xmp, const char *key, const QString &text)
{
    Exiv2::LangAltValue value;
    const auto existing = xmp.findKey(Exiv2::XmpKey(key));
    if (existing != xmp.end() && existing->typeId() == Exiv2::langAlt)
        value.value_ = static_cast<const Exiv2::LangAltValue &>(existing->value()).value_;
    value.value_["x-default"] = text.toStdString();
    if (existing != xmp.end())
        existing->setValue(&value);
    else
        xmp.add(Exiv2::XmpKey(key), &value);
}

// Replaces the value whole, so that a field stored with an odd type gets the right one.
template <typename Data, typename Key>
void setField(Data &data, const char *key, Exiv2::Value &&value)
{
    const auto existing = data.findKey(Key(key));
    if (existing != data.end())
        existing->setValue(&value);
    else
        data.add(Key(key), &value);
}

void setIptc(Exiv2::IptcData &iptc, const char *key, const QString &text)
{
    setField<Exiv2::IptcData, Exiv2::IptcKey>(iptc, key, Exiv2::StringValue(text.toStdString()));
}

// Our texts are UTF-8, so the IPTC block says so, unless it already holds texts in
// another character set that the declaration would make others misread.
void declareUtf8(Exiv2::IptcData &iptc)
{
    for (const Exiv2::Iptcdatum &datum : iptc) {
        if (datum.typeId() == Exiv2::string && !isUtf8(datum.toString())
            && datum.key() != charsetKey)
            return;
    }
    setIptc(iptc, charsetKey, QString::fromLatin1(utf8Charset));
}

void applyFields(Exiv2::Image &image, const std::optional<QString> &title,
                 const std::optional<QString> &caption)
{
    Exiv2::IptcData &iptc = image.iptcData();
    if (title) {
        setIptc(iptc, headlineKey, *title);
        // read() ends the text with the NUL that TIFF readers expect; the constructor does not.
        Exiv2::AsciiValue description;
        description.read(title->toStdString());
        setField<Exiv2::ExifData, Exiv2::ExifKey>(image.exifData(), descriptionKey,
                                                  std::move(description));
        setLangAlt(image.xmpData(), xmpTitleKey, *title);
    }
    if (caption) {
        setIptc(iptc, captionKey, *caption);
        setLangAlt(image.xmpData(), xmpDescriptionKey, *caption);
    }
    declareUtf8(iptc);
}

} // namespace

ImageMetadataStore::ImageMetadataStore()
{
    Exiv2Runtime::prepare();
}

QVariantMap ImageMetadataStore::read(const QString &path) const
{
    try {
        const ImagePtr image = openImage(path, ImageContentType::ofFile(path));
        return image ? readFields(*image) : QVariantMap();
    } catch (...) {
        // A damaged or unreadable file simply has no title or caption for us.
        return {};
    }
}

ImageMetadataStore::WriteResult
ImageMetadataStore::write(const QString &path, const std::optional<QString> &title,
                          const std::optional<QString> &caption) const
{
    using Failure = WriteResult::Failure;
    const ImageContentType::Kind kind = ImageContentType::ofFile(path);
    try {
        if (!openImage(path, kind))
            return {Failure::Open, QStringLiteral("Not an image of a supported format")};
    } catch (const std::exception &e) {
        return {Failure::Open, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {Failure::Open, {}};
    }
    // exiv2 reads HEIF but cannot write it.
    if (kind == ImageContentType::Kind::Heif)
        return {Failure::Destination, QStringLiteral("HEIF files cannot be rewritten")};
    if (!title && !caption)
        return {};

    bool edited = false;
    QString editError;
    const AtomicFile::Result result = AtomicFile::editCopy(path, [&](const QString &copy) {
        edited = true;
        try {
            const ImagePtr image = openImage(copy, kind);
            if (!image)
                return false;
            applyFields(*image, title, caption);
            image->writeMetadata();
            return true;
        } catch (const std::exception &e) {
            editError = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        return false;
    });
    if (result.ok)
        return {};
    if (!edited)
        return {Failure::Destination, result.error};
    return {Failure::Write, editError.isEmpty() ? result.error : editError};
}
