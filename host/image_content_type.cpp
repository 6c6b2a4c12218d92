#include "host/image_content_type.h"

#include <QFile>

#include <array>

namespace {

// ISO base media files name their family in the brands of the leading "ftyp" box;
// only the still-image brands of HEIF and AVIF count, never QuickTime or MP4.
bool isHeifBrand(const QByteArray &brand)
{
    static const std::array<const char *, 12> brands = {
        "heic", "heix", "hevc", "hevx", "heim", "heis",
        "hevm", "hevs", "mif1", "msf1", "avif", "avis",
    };
    for (const char *known : brands) {
        if (brand == known)
            return true;
    }
    return false;
}

bool isHeif(const QByteArray &head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    const auto byteAt = [&head](int i) { return quint32(quint8(head.at(i))); };
    const quint32 boxSize = byteAt(0) << 24 | byteAt(1) << 16 | byteAt(2) << 8 | byteAt(3);
    if (boxSize < 16 || boxSize % 4 != 0)
        return false;
    if (isHeifBrand(head.mid(8, 4)))
        return true;
    // Compatible brands follow the minor version, up to the end of the box.
    const int end = int(qMin<quint32>(boxSize, quint32(head.size())));
    for (int at = 16; at + 4 <= end; at += 4) {
        if (isHeifBrand(head.mid(at, 4)))
            return true;
    }
    return false;
}

} // namespace

ImageContentType::Kind ImageContentType::ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    return ofHeader(file.read(headerSize));
}

ImageContentType::Kind ImageContentType::ofHeader(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return Kind::Tiff;
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return Kind::WebP;
    if (isHeif(head))
        return Kind::Heif;
    return Kind::Unknown;
}
