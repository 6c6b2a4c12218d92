#pragma once

#include <QByteArray>
#include <QString>

// What a file really holds, judged from its first bytes and never from its name.
// Libraries are handed only the kinds they are meant to parse: exiv2 0.27 also
// runs its QuickTime and other parsers on whatever it detects, and some of those
// never return on crafted input.
class ImageContentType
{
public:
    enum class Kind { Unknown, Jpeg, Png, Tiff, WebP, Heif };

    static Kind ofFile(const QString &path);
    static Kind ofHeader(const QByteArray &head);

    // Bytes ofHeader() needs to decide.
    static constexpr int headerSize = 64;
};
