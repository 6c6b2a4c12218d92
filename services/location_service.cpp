/*
 * Tells which photos already carry a GPS position and writes one chosen position into them, as
 * coroutines that await the EXIF service and the host. Both batch methods run the single-file
 * method for one file after another, so results line up with the input list. Where the preference
 * asks for it, the modified time is read before the GPS write and put back after it.
 */
#include "services/location_service.h"

#include "services/exif_service.h"
#include "services/host_calls.h"
#include "services/preferences_service.h"

#include <QVariantMap>

#include <cmath>
#include <exception>

const QString LocationService::jpegOnlySuffix =
    QStringLiteral(": GPS can only be written to JPEG files");


// For directories and non-images the answer is false without the file being read.
QCoro::Task<LocationSyncPreview> LocationService::previewSync(FileItem file)
{
    bool hasGps = false;
    if (!file.isDirectory() && file.isImage())
        hasGps = (co_await m_exif.readGpsLocation(file.path())).has_value();
    co_return LocationSyncPreview(file.name(), hasGps);
}

QCoro::Task<QList<LocationSyncPreview>> LocationService::previewBatch(QList<FileItem> files)
{
    QList<LocationSyncPreview> previews;
    previews.reserve(files.size());
    for (const FileItem &file : files)
        previews.append(co_await previewSync(file));
    co_return previews;
}

// Failures come back as a result instead of an exception, so in a batch one bad file does not stop
// the next.
QCoro::Task<LocationSyncResult> LocationService::applyLocation(FileItem file, LocationBucket bucket)
{
    // A folder named like a photo would otherwise "succeed" with nothing written.
    if (file.isDirectory() || !ExifService::writesExif(file.name()))
        co_return LocationSyncResult::failed(file.name() + jpegOnlySuffix);

    try {
        const bool preserveModified = preferencesService().locationPreserveModified();
        std::optional<QDateTime> keptModified;
        if (preserveModified) {
            // Has to come before the write, which would replace the time to be kept.
            const ChannelReply dates = co_await HostCalls::getFileDates(file.path());
            if (!dates.isSuccess())
                co_return LocationSyncResult::failed(dates.errorText());
            const QVariant modified = dates.value().toMap().value(QStringLiteral("modified"));
            // With no modified time from the host, the GPS write goes ahead and nothing is
            // restored.
            if (modified.isValid() && !modified.isNull()) {
                bool ok = false;
                const double ms = modified.toDouble(&ok);
                if (!ok || modified.typeId() == QMetaType::QString || !std::isfinite(ms)
                    || std::fabs(ms) > 8.64e15)
                    co_return LocationSyncResult::failed(
                        QStringLiteral("Unexpected modified time from the host: ")
                        + modified.toString());
                keptModified = QDateTime::fromMSecsSinceEpoch(std::llround(ms), Qt::LocalTime);
            }
        }

        const ExifWriteResult written =
            co_await m_exif.writeGpsLocation(file.path(), bucket.location());
        if (!written.success())
            co_return LocationSyncResult::failed(file.name() + QStringLiteral(": ")
                                                 + written.error());

        // Set only when the preference is on and the host gave a time.
        if (keptModified) {
            const ChannelReply restored =
                co_await HostCalls::setFileDates(file.path(), std::nullopt, keptModified);
            if (!restored.isSuccess())
                co_return LocationSyncResult::failed(restored.errorText());
        }
        co_return LocationSyncResult::succeeded();
    } catch (const std::exception &e) {
        co_return LocationSyncResult::failed(QString::fromLocal8Bit(e.what()));
    }
}

QCoro::Task<QList<LocationSyncResult>> LocationService::applyBatch(QList<FileItem> files,
                                                                   LocationBucket bucket)
{
    QList<LocationSyncResult> results;
    results.reserve(files.size());
    for (const FileItem &file : files)
        results.append(co_await applyLocation(file, bucket));
    co_return results;
}
