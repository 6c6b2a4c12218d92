/*
 * Writes GPS positions into JPEG photos while keeping their modified times. A change runs through
 * three steps: read the modified time, write the EXIF data, put the time back; the reading comes
 * first because the write moves the time. applyLocation takes one file through them,
 * applyPositions takes the whole list through each step before the next, and applyBatch feeds it
 * one repeated position. Failures of single files come back as results that name the file. The
 * previews only read.
 */
#include "services/operations/location_service.h"

#include "services/metadata/exif_service.h"
#include "services/platform/host_calls.h"
#include "services/platform/preferences_service.h"

#include <QVariantMap>

#include <cmath>
#include <exception>

namespace tarvik {

const QString LocationService::jpegOnlySuffix =
    QStringLiteral(": GPS can only be written to JPEG files");

// Folders and files that are not images answer false without a look at their EXIF data. The
// parameter is taken by value so that the coroutine owns it across the suspension.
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

namespace {

// The modified time to put back after the write (none when the host reports
// none), or the failure's text.
struct KeptModified
{
    // Empty together with failure means there is nothing to put back: the preference is off or the
    // host named no time. Callers test failure first.
    std::optional<QDateTime> modified;
    std::optional<QString> failure;
    // The same to the nanosecond, when the host gives it: put back exactly.
    std::optional<qint64> modifiedNs = std::nullopt;
};

QCoro::Task<KeptModified> keptModifiedOf(QString path)
{
    if (!preferencesService().locationPreserveModified())
        co_return KeptModified{};
    const ChannelReply dates = co_await HostCalls::getFileDates(path);
    if (!dates.isSuccess())
        co_return KeptModified{std::nullopt, dates.errorText()};
    const QVariant modified = dates.value().toMap().value(QStringLiteral("modified"));
    if (!modified.isValid() || modified.isNull())
        co_return KeptModified{};
    bool ok = false;
    const double ms = modified.toDouble(&ok);
    if (!ok || modified.typeId() == QMetaType::QString || !std::isfinite(ms)
        || std::fabs(ms) > 8.64e15)
        co_return KeptModified{std::nullopt,
                               QStringLiteral("Unexpected modified time from the host: ")
                                   + modified.toString()};
    co_return KeptModified{QDateTime::fromMSecsSinceEpoch(std::llround(ms), Qt::LocalTime),
                           std::nullopt, HostCalls::modifiedNs(dates)};
}

QCoro::Task<LocationSyncResult> restoreModified(JournalStepHandle step, QString path,
                                                KeptModified kept)
{
    if (kept.modified) {
        // The nanosecond value is preferred because the QDateTime in modified holds whole
        // milliseconds. With no time kept, no call is made and the step succeeds.
        QCoro::Task<ChannelReply> call = kept.modifiedNs
            ? HostCalls::keepModified(step, path, *kept.modifiedNs)
            : HostCalls::setFileDates(step, path, std::nullopt, kept.modified);
        const ChannelReply restored = co_await call;
        if (!restored.isSuccess())
            co_return LocationSyncResult::failed(restored.errorText());
    }
    co_return LocationSyncResult::succeeded();
}

// Every failure names its photo: a batch's report is read line by line.
LocationSyncResult failedFor(const FileItem &file, const QString &error)
{
    return LocationSyncResult::failed(file.name() + QStringLiteral(": ") + error);
}

bool takesGps(const FileItem &file)
{
    // A folder named like a photo would otherwise "succeed" with nothing written.
    return !file.isDirectory() && ExifService::writesExif(file.name());
}

} // namespace

QCoro::Task<LocationSyncResult> LocationService::applyLocation(JournalStepHandle step,
                                                               FileItem file,
                                                               LocationBucket bucket)
{
    if (!takesGps(file))
        co_return LocationSyncResult::failed(file.name() + jpegOnlySuffix);
    try {
        // If the time cannot be read, the photo is left unwritten and the failure returned, since
        // its time could not be put back afterwards.
        const KeptModified kept = co_await keptModifiedOf(file.path());
        if (kept.failure)
            co_return failedFor(file, *kept.failure);
        const ExifWriteResult written =
            co_await m_exif.writeGpsLocation(step, file.path(), bucket.location());
        if (!written.success())
            co_return LocationSyncResult::failed(file.name() + QStringLiteral(": ")
                                                 + written.error());
        // The position is already in the file here, so a failure from this step means only that
        // the modified time was not put back.
        const LocationSyncResult restored = co_await restoreModified(step, file.path(), kept);
        co_return restored.success() ? restored : failedFor(file, restored.error().value_or(QString()));
    } catch (const std::exception &e) {
        co_return failedFor(file, QString::fromLocal8Bit(e.what()));
    }
}

QCoro::Task<QList<LocationSyncResult>> LocationService::applyBatch(JournalStepHandle step,
                                                                   QList<FileItem> files,
                                                                   LocationBucket bucket)
{
    // One copy of the bucket's position per file, which gives applyPositions the equal lengths it
    // relies on.
    QList<GpsLocation> positions(files.size(), bucket.location());
    QCoro::Task<QList<LocationSyncResult>> applying = applyPositions(step, files, positions);
    co_return co_await applying;
}

QCoro::Task<QList<LocationSyncResult>> LocationService::applyPositions(
    JournalStepHandle step, QList<FileItem> files, QList<GpsLocation> positions)
{
    // The steps of applyLocation, each taken for the whole batch before the next,
    // so that the rewrites are committed in groups: one flush to disk per group
    // instead of one per photo. A file that fails a step skips the later ones.
    QList<std::optional<LocationSyncResult>> outcome(files.size());
    QList<KeptModified> keptModified(files.size());
    QStringList photos;
    QList<GpsLocation> photoPositions;
    // photos, photoPositions and photoIndex grow together, so entry k of each is the same photo.
    // For a.jpg, b.png, c.jpg with b.png refused, the indexes are 0 and 2, and the write result at
    // k = 1 belongs to files[2].
    QList<qsizetype> photoIndex;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!takesGps(files[i])) {
            outcome[i] = LocationSyncResult::failed(files[i].name() + jpegOnlySuffix);
            continue;
        }
        try {
            const KeptModified kept = co_await keptModifiedOf(files[i].path());
            if (kept.failure) {
                outcome[i] = failedFor(files[i], *kept.failure);
                continue;
            }
            keptModified[i] = kept;
            photos.append(files[i].path());
            photoPositions.append(positions.at(i));
            photoIndex.append(i);
        } catch (const std::exception &e) {
            outcome[i] = failedFor(files[i], QString::fromLocal8Bit(e.what()));
        }
    }
    if (!photos.isEmpty()) {
        const QList<ExifWriteResult> written =
            co_await m_exif.writeGpsLocationGroup(step, photos, photoPositions);
        for (qsizetype k = 0; k < photoIndex.size(); ++k) {
            if (!written[k].success())
                outcome[photoIndex[k]] = LocationSyncResult::failed(
                    files[photoIndex[k]].name() + QStringLiteral(": ") + written[k].error());
        }
    }
    // The modified times the rewrites moved go back together.
    QList<HostCalls::DatesChange> restoring;
    QList<qsizetype> restored;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (outcome[i])
            continue;
        if (keptModified[i].modified) {
            restoring.append({files[i].path(), std::nullopt, keptModified[i].modified,
                              keptModified[i].modifiedNs});
            restored.append(i);
        } else {
            // No time was kept, so the write alone completes the file.
            outcome[i] = LocationSyncResult::succeeded();
        }
    }
    if (!restoring.isEmpty()) {
        try {
            const QList<ChannelReply> replies =
                co_await HostCalls::setFileDatesBatch(step, restoring);
            // Replies are matched by position: reply k answers the file at restored[k].
            for (qsizetype k = 0; k < restored.size(); ++k) {
                outcome[restored[k]] = replies[k].isSuccess()
                    ? LocationSyncResult::succeeded()
                    : failedFor(files[restored[k]], replies[k].errorText());
            }
        } catch (const std::exception &e) {
            // An exception gives no reply per file, so all that were waiting for their times are
            // reported as failed, although their positions are written.
            for (const qsizetype i : restored)
                outcome[i] = failedFor(files[i], QString::fromLocal8Bit(e.what()));
        }
    }
    QList<LocationSyncResult> results;
    results.reserve(files.size());
    for (const std::optional<LocationSyncResult> &result : std::as_const(outcome))
        results.append(*result);
    co_return results;
}

} // namespace tarvik
