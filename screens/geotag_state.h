#pragma once

#include "models/file_item.h"
#include "models/geotag_options.h"
#include "models/geotag_photo.h"
#include "models/geotag_row.h"
#include "models/gps_location.h"
#include "models/track.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvik {

// What the "Place from Track…" dialog shows and edits, without a widget: the
// track, the choices (zone, camera offset, max gap, replace), the preview of
// every photo, the selected row, and the offset found by dragging a photo's pin
// onto the track. The preview is made again at once whenever a choice changes.
class GeotagState : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        QString name;
        QString captureTime; // on the camera's clock, with its zone
        QString position;    // "48.123456, 11.123456", or what happens instead
        QString nearestFix;  // "12 s", or empty
        bool places = false;
    };

    GeotagState(QList<FileItem> files, QStringList trackPaths, QObject *parent = nullptr);

    // Reads the tracks and the photos off the UI thread; call once before showing.
    // False when a track could not be read (then `error` says why).
    QCoro::Task<bool> load();
    bool isLoading() const { return m_loading; }
    const QString &error() const { return m_error; }

    const QStringList &trackPaths() const { return m_trackPaths; }
    const Track &track() const { return m_track; }
    const GeotagOptions &options() const { return m_options; }
    void setOffset(qint64 seconds);
    void setMaxGapMinutes(int minutes);
    void setZone(const ZoneChoice &zone);
    void setReplace(bool replace);

    const QList<GeotagRow> &plan() const { return m_plan; }
    QList<Row> rows() const;
    int placeCount() const;
    bool canApply() const { return !m_loading && placeCount() > 0; }
    // "Place 5 photos"
    QString applyLabel() const;
    // "5 of 8 photos will be placed; 2 have no fix within 30 min, 1 keeps its position"
    QString summary() const;

    // The row shown as selected in the table and on the map; -1 for none.
    int selectedRow() const { return m_selected; }
    void selectRow(int row);
    // Where each placed row's pin goes, by row.
    std::optional<GpsLocation> pinOf(int row) const;
    // The timed fixes to draw as the line, thinned to at most `maxPoints`; and
    // those without a time, drawn apart.
    std::vector<GpsLocation> trackLine(int maxPoints = 4000) const;
    std::vector<GpsLocation> untimedPoints(int maxPoints = 4000) const;

    // A photo's pin was dropped at `where`: the camera offset becomes the time
    // from its capture to the track's time at the nearest point of the track.
    // False (nothing changes) for a photo without a capture time or an empty track.
    bool dropPin(int row, const GpsLocation &where);

Q_SIGNALS:
    void changed();
    void selectionChanged(int row);

private:
    void replan();
    static QString trackText(const Track &track);

    QList<FileItem> m_files;
    QStringList m_trackPaths;
    Track m_track;
    QList<GeotagPhoto> m_photos;
    QList<GeotagRow> m_plan;
    GeotagOptions m_options;
    QString m_error;
    bool m_loading = false;
    int m_selected = -1;
};

} // namespace tarvik
