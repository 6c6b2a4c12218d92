#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// What a file really holds, judged from its first bytes rather than its name.
// Metadata libraries detect formats on their own and some of their parsers
// (QuickTime in particular) can be driven into endless loops by crafted files,
// so only the formats we need are ever handed to them.
class ImageContentType
{
public:
    enum class Kind { Unknown, Jpeg, Png, Tiff, WebP, Heif };

    // How many leading bytes `sniff` needs to decide (a HEIF file's brands
    // included).
    static constexpr int headLength = 64;

    static Kind sniff(const QByteArray &head);
    // Unknown when the path is no regular file or cannot be read.
    static Kind ofFile(const QString &path);
};

} // namespace tarvik
