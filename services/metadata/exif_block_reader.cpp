#include "services/metadata/exif_block_reader.h"

#include "services/metadata/exiv2_runtime.h"
#include "services/metadata/heif_exif_block.h"
#include "services/metadata/image_content_type.h"
#include "services/metadata/jpeg_exif_splice.h"

#include <QFile>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <limits>

namespace tarvik {

namespace {

// More chunks than any real PNG or WebP holds; a crafted file of empty chunks
// stops here instead of costing a read per few bytes for ever.
constexpr int maxChunks = 1 << 20;

std::optional<Exiv2::ExifData> decode(const char *tiff, qint64 size)
{
    Exiv2::ExifData exif;
    if (size > 0) {
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(tiff),
                                  uint32_t(size));
    }
    return exif;
}

std::optional<Exiv2::ExifData> decode(const QByteArray &tiff)
{
    return decode(tiff.constData(), tiff.size());
}

// The JPEG's EXIF segment alone: the colour profile, XMP and IPTC segments
// beside it are never looked at.
std::optional<Exiv2::ExifData> readJpeg(QFile &file)
{
    const std::optional<JpegExifSplice::Layout> layout = JpegExifSplice::locate(file);
    if (!layout)
        return std::nullopt;
    return decode(layout->tiff);
}

// A TIFF file is itself the EXIF structure. Decoding it directly skips the
// colour profile check of exiv2's TIFF reader, which throws away every tag
// when the profile is empty.
std::optional<Exiv2::ExifData> readTiff(QFile &file)
{
    const qint64 size = std::min<qint64>(file.size(), std::numeric_limits<uint32_t>::max());
    if (size < 8)
        return std::nullopt;
    uchar *mapped = file.map(0, size);
    if (!mapped)
        return std::nullopt;
    struct Unmap
    {
        QFile &file;
        uchar *mapped;
        ~Unmap() { file.unmap(mapped); }
    } unmap{file, mapped};
    return decode(reinterpret_cast<const char *>(mapped), size);
}

bool isLegacyExifProfile(const QByteArray &keyword)
{
    // ImageMagick and older tools keep EXIF as hex text under these keywords.
    return keyword == "Raw profile type exif" || keyword == "Raw profile type APP1";
}

// Text chunks that hold EXIF as hex text go to exiv2's PNG reader in a PNG of
// their own, so that a broken colour profile or XMP chunk cannot stop it.
std::optional<Exiv2::ExifData> decodeLegacyPng(const QByteArray &chunks)
{
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + chunks
        + QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    const auto *bytes = reinterpret_cast<const Exiv2::byte *>(png.constData());
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(bytes, long(png.size())));
    Exiv2::PngImage image(io, false);
    image.readMetadata();
    return image.exifData();
}

// PNG: chunk by chunk, skipping each chunk's data, up to the "eXIf" chunk (or
// the text chunks of the older form) wherever it sits, before or after the
// pixels. A file cut short keeps what was found before the cut.
std::optional<Exiv2::ExifData> readPng(QFile &file)
{
    if (!file.seek(8))
        return std::nullopt;
    QByteArray legacy;
    for (int n = 0; n < maxChunks; ++n) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            break;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (length > 0x7FFFFFFFu || type == "IEND")
            break;
        const qint64 next = file.pos() + qint64(length) + 4; // data and CRC
        if (type == "eXIf") {
            if (length > ExifBlockReader::maxBlockSize)
                return std::nullopt;
            const QByteArray tiff = file.read(length);
            return tiff.size() == qint64(length) ? decode(tiff) : std::nullopt;
        }
        if ((type == "zTXt" || type == "tEXt" || type == "iTXt")
            && length <= ExifBlockReader::maxBlockSize) {
            const QByteArray data = file.read(length + 4);
            if (isLegacyExifProfile(data.left(data.indexOf('\0'))))
                legacy += header + data;
        }
        if (!file.seek(next))
            break;
    }
    return legacy.isEmpty() ? Exiv2::ExifData() : decodeLegacyPng(legacy);
}

// WebP: a RIFF file whose "EXIF" chunk holds the TIFF structure, after an
// "Exif\0\0" identifier with some writers.
std::optional<Exiv2::ExifData> readWebP(QFile &file)
{
    if (!file.seek(12))
        return std::nullopt;
    for (int n = 0; n < maxChunks; ++n) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            break;
        const quint32 length = qFromLittleEndian<quint32>(header.constData() + 4);
        const qint64 next = file.pos() + qint64(length) + (length & 1);
        if (header.startsWith("EXIF")) {
            if (length > ExifBlockReader::maxBlockSize)
                return std::nullopt;
            QByteArray tiff = file.read(length);
            if (tiff.size() != qint64(length))
                return std::nullopt;
            if (tiff.startsWith(QByteArrayView("Exif\0\0", 6)))
                tiff.remove(0, 6);
            return decode(tiff);
        }
        if (!file.seek(next))
            break;
    }
    return Exiv2::ExifData();
}

} // namespace

std::optional<Exiv2::ExifData> ExifBlockReader::read(const QString &path)
{
    Exiv2Runtime::prepare();
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        switch (ImageContentType::sniff(file.peek(ImageContentType::headLength))) {
        case ImageContentType::Kind::Jpeg: return readJpeg(file);
        case ImageContentType::Kind::Tiff: return readTiff(file);
        case ImageContentType::Kind::Png: return readPng(file);
        case ImageContentType::Kind::WebP: return readWebP(file);
        case ImageContentType::Kind::Heif: {
            file.close();
            const std::optional<QByteArray> tiff = HeifExifBlock::tiffOf(path);
            return tiff ? decode(*tiff) : std::nullopt;
        }
        case ImageContentType::Kind::Unknown: break;
        }
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<Exiv2::ExifData> ExifBlockReader::decodeBlock(const QByteArray &tiff)
{
    try {
        return decode(tiff);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tarvik
