#include "services/metadata/image_content_type.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace tarvik {

namespace {

bool startsWith(const QByteArray &head, int offset, const char *magic, int length)
{
    return head.size() >= offset + length
        && QByteArrayView(head.constData() + offset, length) == QByteArrayView(magic, length);
}

// Brands of the HEIF family: HEVC and AV1 stills and sequences and the
// structural brands. A QuickTime or MP4 movie carries none of them.
bool isHeifBrand(QByteArrayView brand)
{
    static constexpr std::array<const char *, 16> brands = {
        "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
        "mif1", "mif2", "msf1", "miaf", "avif", "avis", "avio", "MiHE"};
    for (const char *known : brands) {
        if (brand == QByteArrayView(known, 4))
            return true;
    }
    return false;
}

// Cameras label their HEIF files with brands of their own choosing (Canon and
// Sony put "heix" first, others a vendor brand), so the major brand and every
// compatible brand within the head count.
bool hasHeifBrand(const QByteArray &head)
{
    if (!startsWith(head, 4, "ftyp", 4) || head.size() < 12)
        return false;
    const quint32 boxSize = qFromBigEndian<quint32>(head.constData());
    const qsizetype end = std::max<qsizetype>(12, std::min<qsizetype>({qsizetype(boxSize),
        head.size(), qsizetype(ImageContentType::headLength)}));
    // Major brand at 8, minor version at 12, compatible brands from 16 on.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        if (isHeifBrand(QByteArrayView(head.constData() + at, 4)))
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
    if (hasHeifBrand(head))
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

} // namespace tarvik
