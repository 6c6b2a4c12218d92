#pragma once

// Damaged and crafted files of the kinds a photo folder can hold, made byte by
// byte so that each one drives a reader into the fault it is named after.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace HostileFiles {

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray box(const char *type, const QByteArray &body, qint64 declaredSize = -1)
{
    return be32(quint32(declaredSize < 0 ? 8 + body.size() : declaredSize)) + type + body;
}

// A small real JPEG as Qt writes it (JFIF, no EXIF).
inline QByteArray smallJpeg()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

// A QuickTime movie structure, named like a photo: a "moov" box whose child
// declares a 64-bit size of zero, then a media box that claims 4 GB. With a
// HEIF brand it reaches the HEIF readers.
inline QByteArray loopingQuickTime(const char *brand = "qt  ")
{
    const QByteArray ftyp = box("ftyp", QByteArray(brand) + be32(0) + brand);
    const QByteArray trak = be32(1) + "trak" + QByteArray(8, '\0'); // largesize 0
    const QByteArray moov = box("moov", trak + box("udta", {}, 0));
    return ftyp + moov + be32(0xFFFFFFFF) + "mdat" + QByteArray(16, '\x00');
}

// A JPEG whose EXIF segment claims 65,520 bytes, far more than the file holds.
inline QByteArray app1PastEnd()
{
    const QByteArray jpeg = smallJpeg();
    const QByteArray app1 = QByteArray("\xFF\xE1\xFF\xF0", 4) + QByteArray("Exif\0\0", 6)
        + QByteArray("II*\0", 4) + le32(8) + le16(0);
    return jpeg.left(2) + app1 + jpeg.mid(2, 200);
}

// A JPEG whose EXIF directories all point back at the first one: the EXIF and
// GPS sub-directory offsets and the next-directory offset are the first
// directory's own offset.
inline QByteArray selfReferencingIfd()
{
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(3);
    tiff += le16(0x8769) + le16(4) + le32(1) + le32(8); // EXIF IFD pointer
    tiff += le16(0x8825) + le16(4) + le32(1) + le32(8); // GPS IFD pointer
    tiff += le16(0x0132) + le16(2) + le32(20) + le32(8); // DateTime, text at offset 8
    tiff += le32(8);                                     // next IFD: itself
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    qToBigEndian(quint16(payload.size() + 2), length.data());
    const QByteArray jpeg = smallJpeg();
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + length + payload + jpeg.mid(2);
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    quint32 crc = 0xFFFFFFFF; // CRC-32 as PNG defines it
    for (const char byte : typed) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    return be32(quint32(data.size())) + typed + be32(crc);
}

// A decompression bomb's header: a valid PNG that declares 60,000 × 60,000
// RGBA pixels (14 GB decoded) with one short compressed row behind it.
inline QByteArray hugePng()
{
    const QByteArray ihdr = be32(60000) + be32(60000) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray idat = qCompress(QByteArray(4096, '\0')).mid(4); // zlib stream only
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", {});
}

// A PDF whose cross-reference table is noise, whose start offset points past
// the end and whose page tree lists itself as its own kid.
inline QByteArray garbageXrefPdf()
{
    return QByteArray("%PDF-1.4\n"
                      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [2 0 R] /Count 1 >> endobj\n"
                      "xref\n0 999999999\nzz\x01\x02 garbage 0000000000 65535 q\n"
                      "trailer << /Root 1 0 R /Size -7 /Prev 1 >>\n"
                      "startxref\n987654321\n%%EOF\n");
}

// A HEIF whose metadata box claims 64 KB and holds a few bytes of a handler box.
inline QByteArray truncatedHeif()
{
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + be32(0) + "mif1heic");
    const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + "pict", 0x400);
    return ftyp + box("meta", be32(0) + hdlr, 0x10000);
}

} // namespace HostileFiles
