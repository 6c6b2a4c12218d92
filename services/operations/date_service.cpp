/*
 * Dates files in three steps: rename, write the EXIF dates where the format takes them, set the
 * file times. previewSync() works out the new name and any conflict without touching the disk's
 * contents; applyDate() and applyBatch() both start from it and carry the steps out for one file
 * or for many. A failure ends the work on that file and is reported under its original path, and
 * steps already done are not rolled back here.
 */
#include "services/operations/date_service.h"

#include "models/name_date_prefix.h"

#include "services/platform/host_calls.h"
#include "services/platform/preferences_service.h"

#include <QFileInfo>

#include <exception>

namespace tarvik {

const QString DateService::conflictPrefix = QStringLiteral("File already exists: ");

QString DateService::exifFailure(const ExifWriteResult &result)
{
    return QStringLiteral("EXIF dates not written: ") + result.error();
}

// With the preference off, the name goes through stripped() instead of being left as it is.
QString DateService::datedName(const QString &name, const DateBucket &bucket, bool prependDate)
{
    return prependDate ? NameDatePrefix::dated(name, bucket.label())
                       : NameDatePrefix::stripped(name);
}

DateSyncPreview DateService::previewSync(const FileItem &file, const DateBucket &bucket) const
{
    const QString newName = datedName(file.name(), bucket, preferencesService().prependDate());
    const QString newPath = HostCalls::siblingPath(file.path(), newName);
    // Only a file counts as taken: a folder of that name is left for the host's
    // rename to refuse.
    const bool conflict = newPath != file.path() && QFileInfo(newPath).isFile();
    return DateSyncPreview(file.name(), newName, file.path(), newPath, conflict);
}

QList<DateSyncPreview> DateService::previewBatch(const QList<FileItem> &files,
                                                 const DateBucket &bucket) const
{
    QList<DateSyncPreview> previews;
    previews.reserve(files.size());
    for (const FileItem &file : files)
        previews.append(previewSync(file, bucket));
    return previews;
}

// Attaches an offset without converting the time: 14:30 stays 14:30, whether it becomes local time
// or gets +02:00.
QDateTime DateService::zoned(const QDateTime &wall, const ZoneChoice &zone,
                             std::optional<int> existing)
{
    // Local: the EXIF write gives it no offset tag, the file times the system's.
    if (!zone.writtenOffset(wall.date(), wall.time(), existing))
        return QDateTime(wall.date(), wall.time());
    return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC,
                     zone.offsetAtWallTime(wall.date(), wall.time(), existing));
}

// Gives nothing in three cases: the file takes no EXIF dates, it has no capture time, or its
// capture time has no offset.
QCoro::Task<std::optional<int>> DateService::existingOffset(QString path)
{
    if (!ExifService::writesExif(path))
        co_return std::nullopt;
    const std::optional<CaptureTime> capture = co_await m_exif.readCaptureTime(path);
    co_return capture ? capture->offsetSeconds() : std::nullopt;
}

QCoro::Task<DateSyncResult> DateService::applyDate(JournalStepHandle step, FileItem file,
                                                   DateBucket bucket,
                                                   std::optional<QDateTime> timestamp,
                                                   ZoneChoice zone)
{
    // Worked out afresh, so the conflict check sees the folder as it is now and not as it was at
    // an earlier preview.
    const DateSyncPreview preview = previewSync(file, bucket);
    if (preview.hasConflict())
        co_return DateSyncResult::failed(conflictPrefix + preview.newName(), file.path());

    try {
        QString path = file.path();
        if (preview.newPath() != file.path()) {
            const ChannelReply renamed =
                co_await HostCalls::renameFile(step, file.path(), preview.newPath());
            if (!renamed.isSuccess())
                co_return DateSyncResult::failed(renamed.errorText(), file.path());
            // The steps below must use the new path, since the file has left the old one.
            path = HostCalls::renamedPath(renamed, preview.newPath());
        }

        QCoro::Task<std::optional<int>> reading = existingOffset(path);
        // Read before writeDates(), which rewrites the dates this offset belongs to.
        const std::optional<int> existing = co_await reading;
        const QDateTime dateTime = zoned(timestamp.value_or(bucket.defaultDateTime()), zone,
                                         existing);
        if (ExifService::writesExif(path)) {
            const ExifWriteResult written = co_await m_exif.writeDates(step, path, dateTime);
            if (!written.success())
                co_return DateSyncResult::failed(exifFailure(written), file.path());
        }

        // Last, because the EXIF rewrite above changes the modified time.
        const ChannelReply dated =
            co_await HostCalls::setFileDates(step, path, dateTime, dateTime);
        if (!dated.isSuccess())
            co_return DateSyncResult::failed(dated.errorText(), file.path());
        co_return DateSyncResult::succeeded(path);
    } catch (const std::exception &e) {
        // Reports the original path even when the throw came after the rename.
        co_return DateSyncResult::failed(QString::fromLocal8Bit(e.what()), file.path());
    }
}

QCoro::Task<QList<DateSyncResult>> DateService::applyBatch(JournalStepHandle step,
                                                           QList<FileItem> files,
                                                           DateBucket bucket,
                                                           std::optional<QDateTime> timestamp,
                                                           ZoneChoice zone)
{
    // The steps of applyDate, each taken for the whole batch before the next, so
    // that the EXIF rewrites are committed in groups: one flush to disk per group
    // instead of one per photo. A file that fails a step skips the later ones.
    const QDateTime wall = timestamp.value_or(bucket.defaultDateTime());
    // An empty slot means the file is still in the running. Each stage takes up only those files
    // and fills the slot on failure; the last stage fills it on success too.
    QList<std::optional<DateSyncResult>> outcome(files.size());
    QStringList paths;
    paths.reserve(files.size());
    QList<QPair<QString, QString>> renames;
    // Maps positions in `renames` back to `files`: if files 0, 2 and 4 need a new name, it holds
    // {0, 2, 4} and replies[1] belongs to files[2].
    QList<qsizetype> renamed;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileItem &file = files[i];
        // Starts as the original path and is replaced once the rename succeeds, so later stages
        // can use paths[i] without asking whether the file was renamed.
        paths.append(file.path());
        const DateSyncPreview preview = previewSync(file, bucket);
        if (preview.hasConflict()) {
            outcome[i] = DateSyncResult::failed(conflictPrefix + preview.newName(), file.path());
            continue;
        }
        if (preview.newPath() == file.path())
            continue;
        renames.append({file.path(), preview.newPath()});
        renamed.append(i);
    }
    if (!renames.isEmpty()) {
        try {
            const QList<ChannelReply> replies = co_await HostCalls::renameFiles(step, renames);
            for (qsizetype k = 0; k < renamed.size(); ++k) {
                const qsizetype i = renamed[k];
                if (!replies[k].isSuccess())
                    outcome[i] = DateSyncResult::failed(replies[k].errorText(), files[i].path());
                else
                    paths[i] = HostCalls::renamedPath(replies[k], renames[k].second);
            }
        } catch (const std::exception &e) {
            // A throw does not tell which renames went through, so each file of the group is
            // marked as failed. Files that needed no rename carry on.
            for (const qsizetype i : renamed)
                outcome[i] = DateSyncResult::failed(QString::fromLocal8Bit(e.what()),
                                                    files[i].path());
        }
    }

    // Each photo keeps its own offset unless a zone was chosen, so the dates differ.
    QList<QDateTime> dateTimes(files.size());
    // These three lists grow together, so photos[k], photoDates[k] and photoIndex[k] speak of the
    // same file; dateTimes is indexed like `files`.
    QStringList photos;
    QList<QDateTime> photoDates;
    QList<qsizetype> photoIndex;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (outcome[i])
            continue;
        // Reads from the path after the rename, and before the group write replaces the dates.
        QCoro::Task<std::optional<int>> reading = existingOffset(paths[i]);
        const std::optional<int> existing = co_await reading;
        dateTimes[i] = zoned(wall, zone, existing);
        if (ExifService::writesExif(paths[i])) {
            photos.append(paths[i]);
            photoDates.append(dateTimes[i]);
            photoIndex.append(i);
        }
    }
    if (!photos.isEmpty()) {
        const QList<ExifWriteResult> written =
            co_await m_exif.writeDatesGroup(step, photos, photoDates);
        for (qsizetype k = 0; k < photoIndex.size(); ++k) {
            // Only failures are recorded here. A photo that was written keeps its empty slot, or
            // the next stage would pass it over and leave its file times unset.
            if (!written[k].success())
                outcome[photoIndex[k]] =
                    DateSyncResult::failed(exifFailure(written[k]), files[photoIndex[k]].path());
        }
    }

    // Last, because the EXIF rewrite above changes the modified time.
    QList<HostCalls::DatesChange> dating;
    QList<qsizetype> dated;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Files that take no EXIF dates come in here as well, with the date worked out above.
        if (!outcome[i]) {
            dating.append({paths[i], dateTimes[i], dateTimes[i]});
            dated.append(i);
        }
    }
    if (!dating.isEmpty()) {
        try {
            const QList<ChannelReply> replies =
                co_await HostCalls::setFileDatesBatch(step, dating);
            for (qsizetype k = 0; k < dated.size(); ++k) {
                const qsizetype i = dated[k];
                outcome[i] = replies[k].isSuccess()
                    ? DateSyncResult::succeeded(paths[i])
                    : DateSyncResult::failed(replies[k].errorText(), files[i].path());
            }
        } catch (const std::exception &e) {
            // As with the renames, a throw marks the whole group as failed, including photos whose
            // EXIF dates are already written.
            for (const qsizetype i : dated)
                outcome[i] = DateSyncResult::failed(QString::fromLocal8Bit(e.what()),
                                                    files[i].path());
        }
    }

    QList<DateSyncResult> results;
    results.reserve(files.size());
    // Each slot is filled by now, by an earlier failure or by the last stage, so it can be
    // dereferenced. The results come in the order of `files`.
    for (const std::optional<DateSyncResult> &result : std::as_const(outcome))
        results.append(*result);
    co_return results;
}

} // namespace tarvik
