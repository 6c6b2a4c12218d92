#pragma once

// Files for the thumbnail, preview and menu tests, made on the spot: PNGs and
// PDFs drawn with Qt, a truncated JPEG and a PNG that declares an absurd size.

#include "exif_test_files.h"
#include "models/file_item.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QtEndian>

using namespace tarvik;

namespace ImageTestFiles {

// A one-page PDF whose page is filled with `colour`.
inline QString makePdf(const QString &dir, const QString &name, QColor colour = Qt::red)
{
    const QString path = dir + QLatin1Char('/') + name;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colour);
    painter.end();
    return QFileInfo::exists(path) ? path : QString();
}

// The first third of a real JPEG: the header promises more than there is.
inline QString makeCorruptJpeg(const QString &dir, const QString &name)
{
    const QString good = FixtureFiles::makeJpeg(dir, QStringLiteral("whole-") + name);
    const QByteArray bytes = FixtureFiles::read(good);
    const QString path = dir + QLatin1Char('/') + name;
    QFile::remove(good);
    return FixtureFiles::write(path, bytes.left(bytes.size() / 3)) ? path : QString();
}

inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// A valid PNG header declaring width × height RGB pixels, with a few bytes of data:
// a decompression bomb's shape without its payload.
inline QString makeHugePng(const QString &dir, const QString &name, quint32 width,
                           quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    const QByteArray zeros = qCompress(QByteArray(64 * 1024, '\0')).mid(4); // zlib stream
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", zeros) + pngChunk("IEND", {});
    const QString path = dir + QLatin1Char('/') + name;
    return FixtureFiles::write(path, png) ? path : QString();
}

// An item under a made-up folder, for code that never opens the file.
inline FileItem fileNamed(const QString &name, bool isDirectory = false)
{
    const QDateTime when(QDate(2020, 1, 1), QTime(12, 0));
    return FileItem(QStringLiteral("/photos/") + name, name, 10, when, when, isDirectory);
}

} // namespace ImageTestFiles
