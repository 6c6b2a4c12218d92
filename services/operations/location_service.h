#pragma once

#include "models/file_item.h"
#include "models/location_bucket.h"
#include "models/location_sync_preview.h"
#include "models/location_sync_result.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QList>

namespace tarvik {

// Writes a bucket's position into JPEG images as EXIF GPS data, never renaming
// them, and by default puts each file's modified time back afterwards so the
// write does not look like an edit of the picture.
class LocationService
{
public:
    static const QString jpegOnlySuffix; // ": GPS can only be written to JPEG files"

    QCoro::Task<LocationSyncPreview> previewSync(FileItem file);
    QCoro::Task<QList<LocationSyncPreview>> previewBatch(QList<FileItem> files);

    // Every change is recorded for undo in `step`.
    QCoro::Task<LocationSyncResult> applyLocation(JournalStepHandle step, FileItem file,
                                                  LocationBucket bucket);
    // The same for many files, with the same results in list order; a failure does
    // not stop the rest. Each step is taken for all files before the next, so that
    // the rewrites are committed in groups (see ExifService::writeGpsLocationGroup).
    QCoro::Task<QList<LocationSyncResult>> applyBatch(JournalStepHandle step,
                                                      QList<FileItem> files,
                                                      LocationBucket bucket);
    // The same with a position of its own for each file (as many as files).
    QCoro::Task<QList<LocationSyncResult>> applyPositions(JournalStepHandle step,
                                                          QList<FileItem> files,
                                                          QList<GpsLocation> positions);

private:
    ExifService m_exif;
};

} // namespace tarvik
