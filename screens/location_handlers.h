#pragma once

#include "models/location_bucket.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

namespace tarvik {

class HomeState;
class GeotagFlow;
class LocationAssignmentFlow;
class UserPrompts;

// The home screen's share of places: the edits of the state's location bucket
// list and its flags, each stored at once; the position of the file in the detail
// panel, read afresh whenever the selection changes; and the flow that writes a
// bucket's position into files.
class LocationHandlers : public QObject
{
    Q_OBJECT
public:
    LocationHandlers(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    HomeState &state() const { return m_state; }
    LocationAssignmentFlow *assignmentFlow() const { return m_assignment; }
    GeotagFlow *geotagFlow() const { return m_geotag; }

    void addLocationBucket(const LocationBucket &bucket);
    // The first bucket equal to it.
    void removeLocationBucket(const LocationBucket &bucket);
    void saveLocationBuckets();
    void toggleLocationBucketSortDirection();
    void toggleLocationBucketsVisible();
    // By name ignoring case; reversed when descending. The stored order stays.
    QList<LocationBucket> sortedLocationBuckets() const;

    QCoro::Task<> onLocationAssignment(LocationBucket bucket, QStringList paths);
    // "Place from Track…" for the given photos (the selection).
    QCoro::Task<> onPlaceFromTrack(QStringList paths);

    // Starts reading the detail file's position unless it is being read already.
    void loadSelectedFileGps();
    const std::optional<QString> &gpsLoadedPath() const { return m_gpsLoadedPath; }

private:
    void forgetSelectedFileGps();
    QCoro::Task<> readGps(QString path);

    HomeState &m_state;
    LocationAssignmentFlow *m_assignment;
    GeotagFlow *m_geotag;
    ExifService m_exif;
    std::optional<QString> m_gpsLoadedPath;
};

} // namespace tarvik
