/*
 * Edits the bucket list held in the state and keeps the detail file's position current. A list
 * edit copies the list, changes the copy, sets it back and then saves. Position reads are
 * asynchronous: a selection change or a finished write clears the remembered path and starts a
 * read, and its answer is kept only while that path is still remembered and shown.
 */
#include "screens/location_handlers.h"

#include "models/json_list.h"
#include "screens/geotag_flow.h"
#include "screens/home_state.h"
#include "screens/location_assignment_flow.h"
#include "services/platform/preferences_service.h"

#include <QPointer>

#include <algorithm>

namespace tarvik {

LocationHandlers::LocationHandlers(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent),
      m_state(state),
      m_assignment(new LocationAssignmentFlow(state, prompts, this)),
      m_geotag(new GeotagFlow(state, prompts, this))
{
    // Forgetting has to come first: loadSelectedFileGps returns early when the remembered path
    // equals the detail file's, so without it a file whose position was just rewritten would not
    // be read again.
    connect(&m_state, &HomeState::selectionChanged, this, [this] {
        forgetSelectedFileGps();
        loadSelectedFileGps();
    });
    // Written positions: the detail file's own is read again.
    connect(m_assignment, &LocationAssignmentFlow::applied, this, [this] {
        forgetSelectedFileGps();
        loadSelectedFileGps();
    });
    connect(m_geotag, &GeotagFlow::applied, this, [this] {
        forgetSelectedFileGps();
        loadSelectedFileGps();
    });
}

void LocationHandlers::addLocationBucket(const LocationBucket &bucket)
{
    // Nothing here rejects duplicates, so an equal bucket can be added twice; removal then takes
    // one of them at a time.
    QList<LocationBucket> buckets = m_state.locationBuckets();
    buckets.append(bucket);
    m_state.setLocationBuckets(buckets);
    saveLocationBuckets();
}

void LocationHandlers::removeLocationBucket(const LocationBucket &bucket)
{
    QList<LocationBucket> buckets = m_state.locationBuckets();
    const qsizetype at = buckets.indexOf(bucket);
    // A bucket that is not in the list leaves both the state and the preferences untouched.
    if (at < 0)
        return;
    buckets.removeAt(at);
    m_state.setLocationBuckets(buckets);
    saveLocationBuckets();
}

void LocationHandlers::saveLocationBuckets()
{
    // Writes whatever list the state holds now, so callers set the new list before calling this.
    preferencesService().setLocationBuckets(JsonList::write(m_state.locationBuckets()));
}

void LocationHandlers::toggleLocationBucketSortDirection()
{
    const bool ascending = !m_state.locationBucketSortAscending();
    m_state.setLocationBucketSortAscending(ascending);
    preferencesService().setLocationBucketSortAscending(ascending);
}

void LocationHandlers::toggleLocationBucketsVisible()
{
    m_state.toggleLocationBucketsVisible(); // stores the flag
}

QList<LocationBucket> LocationHandlers::sortedLocationBuckets() const
{
    QList<LocationBucket> sorted = m_state.locationBuckets();
    // Sorts a copy. Buckets that compare equal keep their stored order when ascending; the
    // reversal for descending flips them too.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LocationBucket &a, const LocationBucket &b) {
                         return a.compareTo(b) < 0;
                     });
    if (!m_state.locationBucketSortAscending())
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

QCoro::Task<> LocationHandlers::onLocationAssignment(LocationBucket bucket, QStringList paths)
{
    return m_assignment->run(std::move(bucket), std::move(paths));
}

QCoro::Task<> LocationHandlers::onPlaceFromTrack(QStringList paths)
{
    return m_geotag->run(std::move(paths));
}

void LocationHandlers::forgetSelectedFileGps()
{
    // With the path cleared, a read still under way fails the last check in readGps and its answer
    // is dropped, unless the same file is loaded again first.
    m_gpsLoadedPath.reset();
    if (m_state.detailFileGps())
        m_state.setDetailFileGps(std::nullopt);
}

void LocationHandlers::loadSelectedFileGps()
{
    const std::optional<FileItem> file = m_state.detailFile();
    if (!file || file->isDirectory() || !file->isImage())
        return;
    if (m_gpsLoadedPath == file->path())
        return;
    // Remembered before the read starts, so a second call for the same file during the read
    // returns early, and readGps has a path to compare its answer with.
    m_gpsLoadedPath = file->path();
    readGps(file->path());
}

// Takes the path by value because the coroutine goes on after its caller has returned. The caller
// drops the task, and the result arrives through the state instead.
QCoro::Task<> LocationHandlers::readGps(QString path)
{
    QPointer<LocationHandlers> self(this);
    QCoro::Task<std::optional<GpsLocation>> reading = m_exif.readGpsLocation(path);
    const std::optional<GpsLocation> gps = co_await reading;
    // A read for a file no longer shown is dropped: the newer read owns the value.
    if (!self)
        co_return;
    const std::optional<FileItem> shown = m_state.detailFile();
    if (!shown || shown->path() != path || m_gpsLoadedPath != path)
        co_return;
    m_state.setDetailFileGps(gps);
}

} // namespace tarvik
