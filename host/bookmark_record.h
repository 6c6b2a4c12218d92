#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvik {

// What a folder bookmark holds on Linux, where there are no sandbox scopes: the
// folder's absolute path and the device and inode it had when remembered, so a
// later resolve can tell whether the same folder is still there.
//
// Encoded as "TVBK", a version byte, device and inode as big-endian 64-bit
// numbers, the path's byte count as a big-endian 32-bit number and the path's
// bytes as the file system names it; carried as standard Base64 without breaks.
class BookmarkRecord
{
public:
    QByteArray path; // native bytes, absolute
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    QString toBase64() const;

    // Strict: any whitespace, missing or extra padding, a character outside the
    // alphabet, an unknown version or a record with bytes missing or left over
    // gives nothing.
    static std::optional<BookmarkRecord> fromBase64(const QString &text);

    QByteArray encode() const;
    static std::optional<BookmarkRecord> decode(const QByteArray &bytes);
};

} // namespace tarvik
