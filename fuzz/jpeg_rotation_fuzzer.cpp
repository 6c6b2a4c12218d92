// Quarter and half turns of whole JPEG files (the first byte picks the turn, the
// rest is the file), in memory and through the file. A turned JPEG decodes,
// cleanly when the original did; the segments before the picture that the turn
// has no reason to touch (other APPn and comments) are all still there, byte for
// byte; and a file whose turn is refused keeps every byte, while one that is
// turned holds what the turn in memory gave.
#include "jpeg_pictures.h"
#include "services/metadata/jpeg_rotation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

using namespace tarvik;

namespace {

// The APPn and comment segments before the first other marker, except those the
// turn rewrites: EXIF and XMP (APP1), the multi-picture index (APP2) and Adobe's
// colour transform (APP14).
QList<QByteArray> keptSegments(const QByteArray &jpeg)
{
    QList<QByteArray> kept;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE))
            break;
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        if (marker != 0xE1 && marker != 0xE2 && marker != 0xEE)
            kept.append(jpeg.mid(at, 2 + length));
        at += 2 + length;
    }
    return kept;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto turn = JpegRotation::Turn(data[0] % 3);
    const QByteArray jpeg(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (fuzz_checks::tooLarge(jpeg))
        return 0;

    const JpegRotation::Result result = JpegRotation::turn(jpeg, turn);
    if (!result.error.isEmpty()) {
        if (!result.jpeg.isEmpty())
            std::abort();
    } else {
        const std::optional<fuzz_checks::Picture> after = fuzz_checks::pictureOf(result.jpeg, true);
        if (!after)
            std::abort();
        const std::optional<fuzz_checks::Picture> before = fuzz_checks::pictureOf(jpeg, true);
        if (before && !before->grey.empty() && after->grey.empty())
            std::abort();
        for (const QByteArray &segment : keptSegments(jpeg)) {
            if (!result.jpeg.contains(segment))
                std::abort();
        }
    }

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(jpeg) != jpeg.size())
            return 0;
    }
    const JpegRotation::Result turned =
        JpegRotation::turnFile(JournalStepHandle::unrecorded(), path, turn);
    const QByteArray now = readAll(path);
    if (turned.error.isEmpty() ? now != result.jpeg : now != jpeg)
        std::abort();
    return 0;
}
