#pragma once

#include "models/capture_time.h"
#include "models/exif_write_result.h"
#include "models/gps_location.h"
#include "models/image_metadata.h"
#include "models/journal_step_handle.h"
#include "models/zone_choice.h"
#include "services/metadata/photo_facts_reader.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

class AtomicFileGroup;

// Reads and writes image metadata. No operation throws: a bad file must not stop
// a batch. A read gives nothing on failure; an EXIF write says whether the file
// was rewritten and, when not, why.
//
// The EXIF work blocks on the disk and on exiv2, so it runs on bounded worker
// pools; the coroutines resume on the caller's thread. Writes go through one
// worker so that two writes to the same photo can never interleave.
class ExifService
{
public:
    QCoro::Task<std::optional<QDateTime>> readDateTimeOriginal(const QString &path);
    QCoro::Task<std::optional<GpsLocation>> readGpsLocation(const QString &path);
    QCoro::Task<std::optional<ImageMetadata>> readImageMetadata(const QString &path);
    // The three reads above in one look at a JPEG's head (texts only for the names
    // `takesMetadata` accepts); nothing when the content is no readable JPEG, and
    // the caller then reads each fact on its own.
    QCoro::Task<std::optional<PhotoFacts>> readPhotoFacts(const QString &path);
    // The capture date with the offset the photo gives it (EXIF OffsetTimeOriginal,
    // or OffsetTime beside DateTime): the one place that tells when a photo was
    // taken as an instant. Nothing when the file has no readable EXIF date.
    QCoro::Task<std::optional<CaptureTime>> readCaptureTime(const QString &path);

    // Only JPEG names are written; any other name is a failure the caller may
    // test for beforehand with `writesExif`. The three dates get the wall-clock
    // time of `dateTime` and their offset tags: a date-time with an offset or a
    // zone is written in it; a local one keeps the photo's own offset, else gets
    // the system zone's on that date. Every write is recorded for undo in `step`.
    QCoro::Task<ExifWriteResult> writeDates(const JournalStepHandle &step, const QString &path,
                                            const QDateTime &dateTime);
    QCoro::Task<ExifWriteResult> writeGpsLocation(const JournalStepHandle &step,
                                                  const QString &path,
                                                  const GpsLocation &location);
    // The same writes for many photos at once, committed in groups (AtomicFileGroup):
    // the replacements of a group are written, flushed together, then each renames
    // over its original. One result per path, in order.
    QCoro::Task<QList<ExifWriteResult>> writeDatesGroup(JournalStepHandle step, QStringList paths,
                                                        QDateTime dateTime);
    // A date-time of its own for each path.
    QCoro::Task<QList<ExifWriteResult>> writeDatesGroup(JournalStepHandle step, QStringList paths,
                                                        QList<QDateTime> dateTimes);
    // Moves every EXIF date of each photo by `seconds` (ExifCaptureTags::shift);
    // a photo without a date, or whose dates would leave the calendar's range,
    // fails and is left as it was.
    QCoro::Task<QList<ExifWriteResult>> shiftDatesGroup(JournalStepHandle step, QStringList paths,
                                                        qint64 seconds, ZoneChoice zone);
    QCoro::Task<QList<ExifWriteResult>> writeGpsLocationGroup(JournalStepHandle step,
                                                              QStringList paths,
                                                              GpsLocation location);
    // A position of its own for each path.
    QCoro::Task<QList<ExifWriteResult>> writeGpsLocationGroup(JournalStepHandle step,
                                                              QStringList paths,
                                                              QList<GpsLocation> locations);
    QCoro::Task<> writeImageMetadata(const JournalStepHandle &step, const QString &path,
                                     const QString &title,
                                     const std::optional<QString> &caption = std::nullopt);

    // "yyyy:MM:dd HH:mm:ss" and its variants; nothing when the text is no date.
    static std::optional<QDateTime> parseExifDateTime(const QString &text);
    static QString formatExifDateTime(const QDateTime &dateTime);

    // Which files the writes touch, judged by name as callers see them: EXIF dates
    // and GPS go only into .jpg/.jpeg files; title and caption into the image types
    // the host rewrites.
    static bool writesExif(const QString &path);
    // The reason a write to any other name gives.
    static const QString notJpegName;
    static bool takesMetadata(const QString &path);

    // The blocking halves of the reads and writes, for callers that already run
    // on a worker thread (the command line, benchmarks). Same rules as above.
    static std::optional<QDateTime> readDateTimeOriginalNow(const QString &path);
    static std::optional<GpsLocation> readGpsLocationNow(const QString &path);
    static std::optional<PhotoFacts> readPhotoFactsNow(const QString &path);
    static std::optional<CaptureTime> readCaptureTimeNow(const QString &path);
    // With a group, the write is only staged in it and recorded in the group's
    // step, which `step` then is (see ExifBlockEditor::rewrite).
    static ExifWriteResult shiftDatesNow(const JournalStepHandle &step, const QString &path,
                                         qint64 seconds, const ZoneChoice &zone,
                                         AtomicFileGroup *group = nullptr);
    static QList<ExifWriteResult> shiftDatesGroupNow(const JournalStepHandle &step,
                                                     const QStringList &paths, qint64 seconds,
                                                     const ZoneChoice &zone);
    static ExifWriteResult writeDatesNow(const JournalStepHandle &step, const QString &path,
                                         const QDateTime &dateTime,
                                         AtomicFileGroup *group = nullptr);
    static ExifWriteResult writeGpsLocationNow(const JournalStepHandle &step, const QString &path,
                                               const GpsLocation &location,
                                               AtomicFileGroup *group = nullptr);
    static QList<ExifWriteResult> writeDatesGroupNow(const JournalStepHandle &step,
                                                     const QStringList &paths,
                                                     const QDateTime &dateTime);
    static QList<ExifWriteResult> writeDatesGroupNow(const JournalStepHandle &step,
                                                     const QStringList &paths,
                                                     const QList<QDateTime> &dateTimes);
    static QList<ExifWriteResult> writeGpsLocationGroupNow(const JournalStepHandle &step,
                                                           const QStringList &paths,
                                                           const GpsLocation &location);
    static QList<ExifWriteResult> writeGpsLocationGroupNow(const JournalStepHandle &step,
                                                           const QStringList &paths,
                                                           const QList<GpsLocation> &locations);
};

} // namespace tarvik
