#pragma once

#include "models/geocoding_result.h"
#include "models/gps_location.h"
#include "models/location_bucket.h"

#include "views/bucket_panel.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace tarvik {

class LocationBucketTile;
class MapView;

// The "Location Buckets" panel: address or coordinate search with a small map of
// the position found, the new bucket's name, "From selected file", and one tile
// per bucket. It keeps no buckets of its own: the home screen hands the list in
// and gets every add, removal, sort flip and drop back. Address searches go to the
// geocoder it is given.
class LocationBucketPanel : public BucketPanel
{
    Q_OBJECT
public:
    using Geocoder = std::function<QCoro::Task<std::optional<GeocodingResult>>(QString)>;

    static constexpr int mapHeight = 120;

    explicit LocationBucketPanel(QWidget *parent = nullptr);

    void setGeocoder(Geocoder geocoder) { m_geocoder = std::move(geocoder); }
    // The buckets in display order.
    void setBuckets(const QList<LocationBucket> &buckets);
    // The position and name of the file in the detail panel, when it has a position.
    void setSelectedFile(const std::optional<GpsLocation> &gps,
                         const std::optional<QString> &name);

    // Enter in the search field: typed coordinates become the position at once,
    // anything else is searched for.
    void submitSearch();
    // The search button: always an address search.
    QCoro::Task<> search();
    void useSelectedFile();
    // The add button, or Enter in the name field.
    void addBucket();

    const std::optional<GpsLocation> &pendingPosition() const { return m_pending; }
    bool isSearching() const { return m_searching; }

    QLineEdit *searchField() const { return m_search; }
    QLineEdit *nameField() const { return m_name; }
    QAction *searchAction() const { return m_searchAction; }
    QAction *addAction() const { return m_addAction; }
    MapView *mapView() const { return m_map; }
    QLabel *positionLabel() const { return m_position; }
    QPushButton *fromFileButton() const { return m_fromFile; }
    QPushButton *fromTrackButton() const { return m_fromTrack; }
    QList<LocationBucketTile *> tiles() const { return m_tiles; }

    // Latitude or longitude beyond the globe, or not a finite number.
    static QString offGlobeText();

Q_SIGNALS:
    void addBucketRequested(const LocationBucket &bucket);
    void removeBucketRequested(const LocationBucket &bucket);
    void filesDropped(const LocationBucket &bucket, const QStringList &paths);
    // "Place from Track…" for the selected photos.
    void placeFromTrackRequested();

private:
    void buildFields();
    void setPending(const std::optional<GpsLocation> &position);
    void setSearching(bool searching);
    void showSearchIcon();
    void rebuildTiles();

    Geocoder m_geocoder;
    QList<LocationBucket> m_buckets;
    std::optional<GpsLocation> m_selectedGps;
    std::optional<QString> m_selectedName;
    std::optional<GpsLocation> m_pending;
    bool m_searching = false;
    quint64 m_searchGeneration = 0;

    QList<LocationBucketTile *> m_tiles;
    QLineEdit *m_search = nullptr;
    QAction *m_searchAction = nullptr;
    QTimer *m_spinTimer = nullptr; // turns the search button into a spinner
    int m_spinFrame = 0;
    MapView *m_map = nullptr;
    QLabel *m_position = nullptr;
    QLineEdit *m_name = nullptr;
    QAction *m_addAction = nullptr;
    QPushButton *m_fromFile = nullptr;
    QPushButton *m_fromTrack = nullptr;
};

} // namespace tarvik
