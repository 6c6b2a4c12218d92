/*
 * Reads the capture time and existing position of each photo on a worker pool, then decides from
 * that data, a track and the options what happens to each photo. The planning half touches no
 * files, so it can be repeated on the same photos with other options. Everything rests on one
 * conversion from capture time to track instant, which the planner uses for matching and for
 * working out the camera offset.
 */
#include "services/operations/geotag_planner.h"

#include "services/metadata/exif_service.h"
#include "services/operations/track_matcher.h"
#include "services/platform/worker_pool.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tarvik {

namespace {

QThreadPool &photoReadPool()
{
    static QThreadPool &pool = WorkerPool::bounded(2);
    return pool;
}

} // namespace

// Blocks while it reads the files. Directories are kept with empty fields, so the result has one
// photo per file in the same order.
QList<GeotagPhoto> GeotagPlanner::readPhotosNow(const QList<FileItem> &files)
{
    QList<GeotagPhoto> photos;
    photos.reserve(files.size());
    for (const FileItem &file : files) {
        GeotagPhoto photo{file, std::nullopt, std::nullopt};
        if (!file.isDirectory()) {
            photo.capture = ExifService::readCaptureTimeNow(file.path());
            photo.existing = ExifService::readGpsLocationNow(file.path());
        }
        photos.append(photo);
    }
    return photos;
}

QCoro::Task<QList<GeotagPhoto>> GeotagPlanner::readPhotos(QList<FileItem> files)
{
    QFuture<QList<GeotagPhoto>> reading =
        QtConcurrent::run(&photoReadPool(), &readPhotosNow, files);
    co_return co_await reading;
}

std::optional<qint64> GeotagPlanner::instantOf(const GeotagPhoto &photo,
                                               const GeotagOptions &options)
{
    if (!photo.capture || !photo.capture->isValid())
        return std::nullopt;
    const CaptureTime &capture = *photo.capture;
    // An offset stored in the photo wins over the chosen zone; the zone only interprets a bare
    // wall time. For example, 12:00 with +02:00 is 10:00 UTC, and a camera offset of 60 seconds
    // makes it 10:01.
    const CaptureTime zoned = capture.offsetSeconds()
        ? capture
        : options.zone.atWallTime(capture.date(), capture.time());
    return zoned.instant().toMSecsSinceEpoch() + options.offsetSeconds * 1000;
}

GeotagRow GeotagPlanner::plan(const GeotagPhoto &photo, const Track &track,
                              const GeotagOptions &options)
{
    // The row starts as `leaveAlone`, so the early returns for unusable photos only add a reason.
    GeotagRow row{photo, instantOf(photo, options), {}, GeotagRow::Outcome::leaveAlone, {}};
    if (photo.file.isDirectory() || !ExifService::writesExif(photo.file.name())) {
        row.reason = tr("only JPEG files take GPS data");
        return row;
    }
    if (!row.instantMs) {
        row.reason = tr("no capture date");
        return row;
    }
    // Matching comes before the check for an existing position, so a kept row still carries the
    // match the track would give.
    row.match = TrackMatcher(track, options.maxGapMs).match(*row.instantMs);
    if (photo.existing && !options.replace) {
        row.outcome = GeotagRow::Outcome::keep;
        row.reason = tr("already has a position");
        return row;
    }
    if (!row.match.matched()) {
        row.reason = row.match.reason;
        return row;
    }
    row.outcome = GeotagRow::Outcome::place;
    return row;
}

QList<GeotagRow> GeotagPlanner::plan(const QList<GeotagPhoto> &photos, const Track &track,
                                     const GeotagOptions &options)
{
    QList<GeotagRow> rows;
    rows.reserve(photos.size());
    for (const GeotagPhoto &photo : photos)
        rows.append(plan(photo, track, options));
    return rows;
}

std::optional<qint64> GeotagPlanner::offsetFor(const GeotagPhoto &photo, qint64 trackMs,
                                               const GeotagOptions &options)
{
    // The current offset is cleared because the result replaces it rather than adding to it. A
    // capture at 10:00:00 and a track instant of 10:01:29.600 differ by 89600 ms, which rounds to
    // 90 seconds.
    GeotagOptions noOffset = options;
    noOffset.offsetSeconds = 0;
    const std::optional<qint64> capture = instantOf(photo, noOffset);
    if (!capture)
        return std::nullopt;
    // Whole seconds: the camera's clock has no finer grain in EXIF's main tags.
    return qint64(std::llround(double(trackMs - *capture) / 1000.0));
}

} // namespace tarvik
