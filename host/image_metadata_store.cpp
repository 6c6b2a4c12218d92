#include "host/image_metadata_store.h"

#include "services/writes/atomic_file.h"
#include "services/writes/modified_time.h"
#include "services/metadata/exiv2_file.h"
#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/image_content_type.h"
#include "services/metadata/image_metadata_fields.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace tarvik {

namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

using Fields = ImageMetadataFields;
const char *const headlineKey = Fields::headlineKey;
const char *const captionKey = Fields::captionKey;
const char *const charsetKey = Fields::charsetKey;
const char *const descriptionKey = Fields::descriptionKey;
const char *const xmpTitleKey = Fields::xmpTitleKey;
const char *const xmpDescriptionKey = Fields::xmpDescriptionKey;
const char *const utf8Charset = Fields::utf8Charset;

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
    return Fields::isUtf8(bytes);
}

QVariantMap readFields(const Exiv2::Image &image)
{
    return Fields::read(image.iptcData(), image.xmpData(), image.exifData());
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
ImageMetadataStore::write(const JournalStepHandle &step, const QString &path,
                          const std::optional<QString> &title,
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

    // A title is no change of content in the user's eyes: the modified time, one of
    // the dates the user sorts by, stays as it was to the nanosecond.
    struct stat original {};
    if (::stat(QFile::encodeName(path).constData(), &original) != 0)
        return {Failure::Open, QString::fromLocal8Bit(std::strerror(errno))};
    bool edited = false;
    QString editError;
    const AtomicFile::Result result = AtomicFile::editCopy(step, path, [&](const QString &copy) {
        edited = true;
        try {
            const ImagePtr image = openImage(copy, kind);
            if (!image)
                return false;
            applyFields(*image, title, caption);
            image->writeMetadata();
            if (const int err = ModifiedTime::set(QFile::encodeName(copy), original.st_mtim);
                err != 0) {
                editError = QString::fromLocal8Bit(std::strerror(err));
                return false;
            }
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

} // namespace tarvik
