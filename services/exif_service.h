#pragma once

#include "models/gps_location.h"
#include "models/image_metadata.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// Reads and writes image metadata. Every operation gives nothing (or does
// nothing) on failure and never throws: a bad file must not stop a batch.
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
};
