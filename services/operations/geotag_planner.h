#pragma once

#include "models/geotag_options.h"
#include "models/geotag_photo.h"
#include "models/geotag_row.h"
#include "models/track.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QList>

#include <optional>

namespace tarvik {

// Decides where each photo of a batch goes on a track. Reading the photos is the
// slow part and is done once; the plan is pure and cheap, made again whenever the
// offset, gap, zone or replace choice changes.
class GeotagPlanner
{
    Q_DECLARE_TR_FUNCTIONS(GeotagPlanner)
public:
    static QList<GeotagPhoto> readPhotosNow(const QList<FileItem> &files);
    static QCoro::Task<QList<GeotagPhoto>> readPhotos(QList<FileItem> files);

    // The instant of the capture on the track's clock: its EXIF time with its own
    // offset, else read in the chosen zone, plus the camera offset.
    static std::optional<qint64> instantOf(const GeotagPhoto &photo, const GeotagOptions &options);

    static GeotagRow plan(const GeotagPhoto &photo, const Track &track,
                          const GeotagOptions &options);
    static QList<GeotagRow> plan(const QList<GeotagPhoto> &photos, const Track &track,
                                 const GeotagOptions &options);

    // The camera offset that puts this photo at the track's instant `trackMs`;
    // nothing for a photo without a capture time.
    static std::optional<qint64> offsetFor(const GeotagPhoto &photo, qint64 trackMs,
                                           const GeotagOptions &options);
};

} // namespace tarvik
