#pragma once

#include "models/bulk_exif_date_summary.h"
#include "models/file_item.h"
#include "services/operations/date_service.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QList>

namespace tarvik {

// Gives every selected image its own capture date: the EXIF date becomes its
// full-date name prefix, its EXIF dates and its created and modified times.
class BulkExifDateService
{
public:
    // `files` are the selected entries in listing order; entries that are not images
    // (folders included) are ignored. Images without an EXIF date are skipped;
    // every image is tried, one after the other.
    // The capture dates are read with the photo's own offset unless `zone` is
    // chosen, in which case their wall-clock times are taken to be in it.
    // Every change is recorded for undo in `step`.
    QCoro::Task<BulkExifDateSummary> apply(JournalStepHandle step, QList<FileItem> files,
                                           ZoneChoice zone = {});

private:
    ExifService m_exif;
    DateService m_dates;
};

} // namespace tarvik
