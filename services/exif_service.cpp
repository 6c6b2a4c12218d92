#include "services/exif_service.h"

// Placeholder until the exiv2-backed implementation lands.

QCoro::Task<std::optional<QDateTime>> ExifService::readDateTimeOriginal(const QString &)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<GpsLocation>> ExifService::readGpsLocation(const QString &)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<ImageMetadata>> ExifService::readImageMetadata(const QString &)
{
    co_return std::nullopt;
}

QCoro::Task<> ExifService::writeDates(const QString &, const QDateTime &)
{
    co_return;
}

QCoro::Task<> ExifService::writeGpsLocation(const QString &, const GpsLocation &)
{
    co_return;
}

QCoro::Task<> ExifService::writeImageMetadata(const QString &, const QString &,
                                              const std::optional<QString> &)
{
    co_return;
}

std::optional<QDateTime> ExifService::parseExifDateTime(const QString &)
{
    return std::nullopt;
}

QString ExifService::formatExifDateTime(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}
