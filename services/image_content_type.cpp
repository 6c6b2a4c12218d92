#include "services/image_content_type.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

bool startsWith(const QByteArray &head, int offset, const char *magic, int length)
{
    return head.size() >= offset + length
        && QByteArrayView(head.constData() + offset, length) == QByteArrayView(magic, length);
}

// Major brands of the HEIF family (HEVC and AV1 stills, image sequences and
// the structural brands); a QuickTime or MP4 movie carries other brands.
bool isHeifBrand(QByteArrayView brand)
{
    static constexpr std::array<const char *, 10> brands = {
        "heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    for (const char *known : brands) {
        if (brand == QByteArrayView(known, 4))
            return true;
    }
    return false;
}

} // namespace

ImageContentType::Kind ImageContentType::sniff(const QByteArray &head)
{
    if (startsWith(head, 0, "\xFF\xD8\xFF", 3))
        return Kind::Jpeg;
    if (startsWith(head, 0, "\x89PNG\r\n\x1A\n", 8))
        return Kind::Png;
    if (startsWith(head, 0, "II*\0", 4) || startsWith(head, 0, "MM\0*", 4))
        return Kind::Tiff;
    if (startsWith(head, 0, "RIFF", 4) && startsWith(head, 8, "WEBP", 4))
        return Kind::WebP;
    if (startsWith(head, 4, "ftyp", 4) && head.size() >= 12
        && isHeifBrand(QByteArrayView(head.constData() + 8, 4)))
        return Kind::Heif;
    return Kind::Unknown;
}

ImageContentType::Kind ImageContentType::ofFile(const QString &path)
{
    // Regular files only: opening a named pipe would wait for a writer forever.
    if (!QFileInfo(path).isFile())
        return Kind::Unknown;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    return sniff(file.read(headLength));
}
