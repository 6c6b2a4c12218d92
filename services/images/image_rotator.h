#pragma once

#include "models/gps_location.h"
#include "services/writes/atomic_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

// Turns an image by a quarter turn. A JPEG is turned by JpegRotation, without
// re-encoding where its size allows. Other pictures are decoded as the user sees it
// (EXIF orientation applied), turned, and encoded again in the file's own format.
// Its EXIF, IPTC and XMP data are carried over with the orientation reset to
// "normal", so nothing turns the picture a second time and camera data survives.
// The new content is prepared first and written separately, so that a caller can
// record the file's timestamps in between.
class ImageRotator
{
public:
    enum class Status {
        Ready,        // `bytes` hold the turned image
        NotDecodable, // no decoder recognises the content (HEIC and HEIF end here)
        NoEncoder,    // decodes, but cannot be written back in its own format (GIF)
        Failed,       // reading or encoding failed; `error` says why
    };

    struct Prepared
    {
        Status status = Status::Failed;
        QString error;
        QByteArray bytes;
        QByteArray format; // "jpeg", "png", ...
        std::optional<QDateTime> dateTaken; // as read before anything was written
        std::optional<GpsLocation> gpsLocation;
        // False when the metadata could not be carried over; the caller then writes
        // back the date taken and the GPS position itself.
        bool metadataCarried = false;
    };

    static QCoro::Task<Prepared> prepare(const QString &path, bool clockwise);
    // The replacement is recorded for undo in `step`.
    static QCoro::Task<AtomicFile::Result> write(const JournalStepHandle &step,
                                                 const QString &path, const QByteArray &bytes);

    // The blocking halves, for worker threads.
    static Prepared prepareNow(const QString &path, bool clockwise);
    static AtomicFile::Result writeNow(const JournalStepHandle &step, const QString &path,
                                       const QByteArray &bytes);
};

} // namespace tarvik
