#pragma once

#include "models/date_shift_preview.h"
#include "models/date_sync_result.h"
#include "models/file_item.h"
#include "models/zone_choice.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// Moves the dates of files by one offset, for a camera whose clock was wrong:
// every EXIF date of a JPEG (with its offset tag; SubSec tags stay), the date
// prefix of the name at its own granularity, and the file times, which follow
// the new capture time. A JPEG without an EXIF date is left alone; other files
// get their created and modified times and prefix moved.
class DateShiftService
{
public:
    // "[+|-][D:]HH:MM:SS" ("+1:02:00", "-0:30:00", "2:00:00:00"); nothing for any
    // other text.
    static std::optional<qint64> parseOffset(const QString &text);
    // "+1 d 02:03:04", "-01:02:00": the form the previews and messages show.
    static QString formatOffset(qint64 seconds);
    // The offset that makes `capture` the time the user says the photo was
    // taken at (a wall-clock time in `zone`, or in the capture's own zone).
    static qint64 offsetFor(const CaptureTime &capture, const QDateTime &takenAt,
                            const ZoneChoice &zone);

    QCoro::Task<QList<DateShiftPreview>> preview(QList<FileItem> files, qint64 seconds,
                                                 ZoneChoice zone = {});
    // Applies the previews that will shift (others are not touched); one result
    // per such preview, in order. Steps done before a failure stay done.
    // Every change is recorded for undo in `step`.
    QCoro::Task<QList<DateSyncResult>> apply(JournalStepHandle step,
                                             QList<DateShiftPreview> previews, qint64 seconds,
                                             ZoneChoice zone = {});
};

} // namespace tarvik
