#pragma once

#include "models/file_item.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

using namespace tarvik;

// Files for fixtures: whole-file reads and writes, JPEGs and PNGs drawn with Qt,
// HEIC files made with heif-enc, exiftool as a reader and writer that shares no
// code with ours, and the item the folder listing would make for a path.
class FixtureFiles
{
public:
    static QByteArray read(const QString &path); // empty when unreadable
    static bool write(const QString &path, const QByteArray &bytes);

    // A JPEG with some structure in it, as Qt writes it (JFIF, no EXIF): its path,
    // or empty when it could not be written.
    static QString makeJpeg(const QString &dir, const QString &name, QSize size = {96, 64});
    static QString makePng(const QString &dir, const QString &name, QSize size, QColor colour);

    static bool haveHeifEnc();
    // Encodes the image with heif-enc (via a PNG beside the target) and its further
    // `options` (such as "-t 320" for a thumbnail); false when the tool is missing
    // or fails.
    static bool writeHeic(const QString &path, const QImage &image,
                          const QStringList &options = {});

    // Changes the file in place with exiftool; true when it succeeded. Both run in
    // the program's one exiftool process (support/exiftool_session.h).
    static bool exiftool(const QString &path, const QStringList &arguments);
    // What exiftool prints for `arguments`.
    static QByteArray exiftoolOutput(const QStringList &arguments);

    // Gives `path` this exact modified time (seconds and nanoseconds since the
    // epoch), so a test does not depend on the clock's or file system's grain.
    static bool setModified(const QString &path, qint64 seconds, long nanoseconds);
    // Its modified time in nanoseconds since the epoch, or -1.
    static qint64 modifiedNs(const QString &path);

    // The item the folder listing would make for `path`: created is the birth
    // time where the file system keeps one, else the modified time.
    static FileItem itemAt(const QString &path);

    // Each file of `folder` by name: its content's digest and, `withTimes`, its
    // modified time in nanoseconds, so that a test can tell that nothing moved.
    static QMap<QString, QString> snapshot(const QString &folder, bool withTimes = true);
};
