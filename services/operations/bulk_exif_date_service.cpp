/*
 * Walks the selected images one by one, reads each one's capture time and passes its day and
 * wall-clock time to DateService::applyDate(). Each image ends as applied, skipped or failed, so
 * these counts add up to `images` when the walk is done.
 */
#include "services/operations/bulk_exif_date_service.h"

#include <exception>

namespace tarvik {

// Parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<BulkExifDateSummary> BulkExifDateService::apply(JournalStepHandle step,
                                                            QList<FileItem> files,
                                                            ZoneChoice zone)
{
    int images = 0;
    int applied = 0;
    int skipped = 0;
    int errors = 0;
    QString firstError;
    // Counts each failure but keeps only the first one's text for the summary.
    const auto fail = [&](const FileItem &file, const QString &reason) {
        if (errors++ == 0)
            firstError = file.name() + QStringLiteral(": ") + reason;
    };
    for (const FileItem &file : files) {
        if (file.isDirectory() || !file.isImage())
            continue;
        ++images;
        try {
            const std::optional<CaptureTime> taken = co_await m_exif.readCaptureTime(file.path());
            if (!taken) {
                ++skipped;
                continue;
            }
            const QDate day = taken->date();
            const DateSyncResult result =
                co_await m_dates.applyDate(step, file,
                                           DateBucket(day.year(), day.month(), day.day()),
                                           taken->wallTime(), zone);
            if (result.success())
                ++applied;
            else
                fail(file, result.error().value_or(QString()));
        } catch (const std::exception &e) {
            // A std::exception costs only this image; the loop goes on with the next.
            fail(file, QString::fromLocal8Bit(e.what()));
        }
    }
    co_return BulkExifDateSummary(images, applied, skipped, errors, firstError);
}

} // namespace tarvik
