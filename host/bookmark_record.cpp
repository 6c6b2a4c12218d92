/*
 * Packs a path with its device and inode into bytes and reads them back, failing on any deviation.
 * toBase64 wraps encode, and fromBase64 vets the text before handing its bytes to decode. The
 * offsets in decode mirror the order of the appends in encode, so the two have to change together.
 */
#include "host/bookmark_record.h"

#include <QtEndian>

namespace tarvik {

namespace {

constexpr char magic[4] = {'T', 'V', 'B', 'K'};
constexpr std::uint8_t currentVersion = 1;
// Magic, version, device, inode and path length make 25 bytes, so the length sits at offset 21 and
// the path starts at 25.
constexpr qsizetype headerSize = 4 + 1 + 8 + 8 + 4;

template<typename T>
void append(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template<typename T>
T readAt(const QByteArray &in, qsizetype offset)
{
    return qFromBigEndian<T>(in.constData() + offset);
}

} // namespace

QByteArray BookmarkRecord::encode() const
{
    QByteArray out;
    out.reserve(headerSize + path.size());
    out.append(magic, sizeof magic);
    out.append(char(currentVersion));
    append<std::uint64_t>(out, device);
    append<std::uint64_t>(out, inode);
    append<std::uint32_t>(out, std::uint32_t(path.size()));
    out.append(path);
    return out;
}

std::optional<BookmarkRecord> BookmarkRecord::decode(const QByteArray &bytes)
{
    if (bytes.size() < headerSize || !bytes.startsWith(QByteArrayView(magic, sizeof magic)))
        return std::nullopt;
    if (std::uint8_t(bytes.at(4)) != currentVersion)
        return std::nullopt;
    BookmarkRecord record;
    record.device = readAt<std::uint64_t>(bytes, 5);
    record.inode = readAt<std::uint64_t>(bytes, 13);
    const std::uint32_t length = readAt<std::uint32_t>(bytes, 21);
    // Compared in 64 bits, so no length can wrap: a 30-byte record must state exactly 5.
    if (std::uint64_t(bytes.size() - headerSize) != length)
        return std::nullopt;
    record.path = bytes.mid(headerSize);
    if (!record.path.startsWith('/') || record.path.contains('\0'))
        return std::nullopt;
    return record;
}

QString BookmarkRecord::toBase64() const
{
    return QString::fromLatin1(encode().toBase64());
}

std::optional<BookmarkRecord> BookmarkRecord::fromBase64(const QString &text)
{
    // Qt's decoder is lenient about padding; re-encoding and comparing leaves
    // exactly the canonical form accepted.
    const QByteArray latin = text.toLatin1();
    // toLatin1 replaces what Latin-1 lacks, so a text with such characters differs after the round
    // trip.
    if (QString::fromLatin1(latin) != text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != latin)
        return std::nullopt;
    return decode(decoded.decoded);
}

} // namespace tarvik
