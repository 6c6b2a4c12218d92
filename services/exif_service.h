#pragma once

#include "models/gps_location.h"
#include "models/image_metadata.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// Reads and writes image metadata. Every operation gives nothing (or does
// nothing) on failure and never throws: a bad file must not stop a batch.
//
// The EXIF work blocks on the disk and on exiv2, so it runs on bounded worker
// pools; the coroutines resume on the caller's thread. Writes go through one
// worker so that two writes to the same photo can never interleave.
class ExifService
{
public:
    QCoro::Task<std::optional<QDateTime>> readDateTimeOriginal(const QString &path);
    QCoro::Task<std::optional<GpsLocation>> readGpsLocation(const QString &path);
    QCoro::Task<std::optional<ImageMetadata>> readImageMetadata(const QString &path);

    QCoro::Task<> writeDates(const QString &path, const QDateTime &dateTime);
    QCoro::Task<> writeGpsLocation(const QString &path, const GpsLocation &location);
    QCoro::Task<> writeImageMetadata(const QString &path, const QString &title,
                                     const std::optional<QString> &caption = std::nullopt);

    // "yyyy:MM:dd HH:mm:ss" and its variants; nothing when the text is no date.
    static std::optional<QDateTime> parseExifDateTime(const QString &text);
    static QString formatExifDateTime(const QDateTime &dateTime);

    // Which files the writes touch, judged by name as callers see them: EXIF dates
    // and GPS go only into .jpg/.jpeg files; title and caption into the image types
    // the host rewrites.
    static bool writesExif(const QString &path);
    static bool takesMetadata(const QString &path);

    // The blocking halves of the reads and writes, for callers that already run
    // on a worker thread (the command line, benchmarks). Same rules as above;
    // the writes answer whether the file was rewritten.
    static std::optional<QDateTime> readDateTimeOriginalNow(const QString &path);
    static std::optional<GpsLocation> readGpsLocationNow(const QString &path);
    static bool writeDatesNow(const QString &path, const QDateTime &dateTime);
    static bool writeGpsLocationNow(const QString &path, const GpsLocation &location);
};
