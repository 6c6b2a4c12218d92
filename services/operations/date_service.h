#pragma once

#include "models/date_bucket.h"
#include "models/date_sync_preview.h"
#include "models/date_sync_result.h"
#include "models/file_item.h"
#include "models/zone_choice.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>

#include <optional>

namespace tarvik {

// Applies one date to files: the date prefix in the name, the EXIF dates of
// images, then the created and modified times. Results come back per file; nothing
// is thrown. Every change is recorded for undo in the step the caller names.
class DateService
{
public:
    static const QString conflictPrefix; // "File already exists: "

    // Only tests whether the new name is taken.
    DateSyncPreview previewSync(const FileItem &file, const DateBucket &bucket) const;
    QList<DateSyncPreview> previewBatch(const QList<FileItem> &files, const DateBucket &bucket) const;

    // `timestamp` defaults to the bucket's default date-time; its wall-clock time
    // is read in `zone` (by default a photo's own offset, else the system zone's on
    // that date), which the EXIF offset tags get and the file times follow. Steps done before a
    // failure stay done (a renamed file stays renamed); an EXIF write that fails
    // is a failure too, and the file's times are then left as they were.
    QCoro::Task<DateSyncResult> applyDate(JournalStepHandle step, FileItem file, DateBucket bucket,
                                          std::optional<QDateTime> timestamp = std::nullopt,
                                          ZoneChoice zone = {});
    // The same for many files, with the same results in list order; a failure does
    // not stop the rest. Each step is taken for all files before the next, so that
    // the EXIF rewrites are committed in groups (see ExifService::writeDatesGroup).
    QCoro::Task<QList<DateSyncResult>> applyBatch(JournalStepHandle step, QList<FileItem> files,
                                                  DateBucket bucket,
                                                  std::optional<QDateTime> timestamp = std::nullopt,
                                                  ZoneChoice zone = {});

    // The wall-clock time of `wall` in the zone a write gives it: the choice's,
    // else `existing` (a photo's own offset), else local (the system zone's,
    // and no offset tag in the photo).
    static QDateTime zoned(const QDateTime &wall, const ZoneChoice &zone,
                           std::optional<int> existing);

    // The name a file gets for a bucket, following the "prepend date" setting: a
    // date the name starts with is replaced whole, its separator kept.
    static QString datedName(const QString &name, const DateBucket &bucket, bool prependDate);

    // "EXIF dates not written: " and the write's reason.
    static QString exifFailure(const ExifWriteResult &result);

private:
    // The offset the photo's capture date already has, for JPEGs that have one.
    QCoro::Task<std::optional<int>> existingOffset(QString path);

    ExifService m_exif;
};

} // namespace tarvik
