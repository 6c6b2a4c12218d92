#pragma once

#include "models/gps_location.h"
#include "services/metadata/jpeg_rotation.h"
#include "services/writes/atomic_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik {

// Turns an image by a quarter or half turn, losing nothing it can keep:
// - a JPEG is turned by JpegRotation, without re-encoding where its size allows;
//   with `tagOnly` (or where a turn would encode it again and the user chose so)
//   only its orientation tag is set;
// - a TIFF has an orientation tag of its own: that tag is set, so its pixels,
//   compression, EXIF and colour tags stay byte for byte;
// - a PNG is turned by PngRotation: its pixels exactly, every other chunk kept;
// - other pictures are decoded as the user sees them (EXIF orientation
//   applied), turned, and encoded again in the file's own format, their EXIF,
//   IPTC and XMP data carried over with the orientation reset to "normal".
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
        // The picture was decoded and encoded again with loss (a JPEG whose size
        // allows no perfect turn).
        bool lossy = false;
        // Only the orientation tag changed.
        bool tagged = false;
    };

    static QCoro::Task<Prepared> prepare(const QString &path, JpegRotation::Turn turn,
                                         bool tagOnly = false);
    // Whether turning the file's pixels would encode it again with loss: a JPEG
    // whose size allows no perfect turn. Reads the file's head only.
    static bool wouldLoseQuality(const QString &path, JpegRotation::Turn turn);
    // Those of `paths` that would, asked on the rotation's worker.
    static QCoro::Task<QStringList> losingQuality(QStringList paths, JpegRotation::Turn turn);
    // The replacement is recorded for undo in `step`.
    static QCoro::Task<AtomicFile::Result> write(const JournalStepHandle &step,
                                                 const QString &path, const QByteArray &bytes);

    // The blocking halves, for worker threads.
    static Prepared prepareNow(const QString &path, JpegRotation::Turn turn, bool tagOnly = false);
    static AtomicFile::Result writeNow(const JournalStepHandle &step, const QString &path,
                                       const QByteArray &bytes);
};

} // namespace tarvik
