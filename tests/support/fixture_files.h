#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// Whole-file reads and writes for fixtures, and HEIC files made with heif-enc.
class FixtureFiles
{
public:
    static QByteArray read(const QString &path); // empty when unreadable
    static bool write(const QString &path, const QByteArray &bytes);

    static bool haveHeifEnc();
    // Encodes the image with heif-enc (via a PNG beside the target) and its further
    // `options` (such as "-t 320" for a thumbnail); false when the tool is missing
    // or fails.
    static bool writeHeic(const QString &path, const QImage &image,
                          const QStringList &options = {});
};
