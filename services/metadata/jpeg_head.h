#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvik {

// The head of a JPEG: every marker segment from the start-of-image marker up to
// and including the start-of-scan header, read with one open and (for all but
// unusually large heads) one read. The metadata a photo carries sits there, so
// its date, position, title and caption come from this one read.
class JpegHead
{
public:
    // What is read first; heads that run past it are read on to their end.
    static constexpr qint64 firstRead = 128 * 1024;
    // A head beyond this is not read at all (as for any EXIF block that large).
    static constexpr qint64 maxHead = 16 * 1024 * 1024;

    // The head bytes (from offset 0); nothing when the file cannot be opened or
    // read, does not start as a JPEG, its head is larger than `maxHead` or the
    // file ends before the scan begins.
    static std::optional<QByteArray> read(const QString &path);

    struct Blocks
    {
        QByteArray photoshop; // the APP13 "Photoshop 3.0" resources, joined
        QByteArray xmp;       // the first APP1 XMP packet
    };
    // The IPTC-bearing and XMP segments of a head that `read` gave.
    static Blocks blocks(const QByteArray &head);
};

} // namespace tarvik
