/*
 * Wires a bucket panel and its map to the screen's state and services. Requests travel from the
 * panel to the handlers, which change the state; the state's signals then run one of two lambdas
 * that read it afresh and push the values back into the panel. The panel therefore holds no logic
 * for its own updates here.
 */
#include "screens/location_panel_binding.h"

#include "screens/home_state.h"
#include "screens/location_handlers.h"
#include "services/operations/geocoding_service.h"
#include "services/images/map_tile_service.h"
#include "views/location_bucket_panel.h"
#include "views/map_view.h"

#include <QPointer>

namespace tarvik {

// Call it once per panel: the connections are not unique, so a second call would make each drop or
// removal run twice. The panel is dereferenced, so it must not be null.
void LocationPanelBinding::bind(LocationHandlers &handlers, LocationBucketPanel *panel,
                                MapTileService *tiles)
{
    HomeState *state = &handlers.state();
    const QPointer<LocationBucketPanel> shown(panel);
    auto showBuckets = [h = &handlers, state, shown] {
        if (!shown)
            return;
        shown->setBuckets(h->sortedLocationBuckets());
        shown->setSortAscending(state->locationBucketSortAscending());
    };
    auto showSelected = [state, shown] {
        if (!shown)
            return;
        const std::optional<FileItem> file = state->detailFile();
        shown->setSelectedFile(state->detailFileGps(),
                               file ? std::optional(file->name()) : std::nullopt);
    };
    // The panel is the context object of these four connections, so they end when it is destroyed.
    QObject::connect(state, &HomeState::bucketsChanged, panel, showBuckets);
    QObject::connect(state, &HomeState::detailFileGpsChanged, panel, showSelected);
    // The panel shows the file's name beside its position, and the name can change while the
    // position does not, as between two files without one. Hence the selection and file list are
    // watched too.
    QObject::connect(state, &HomeState::selectionChanged, panel, showSelected);
    QObject::connect(state, &HomeState::filesChanged, panel, showSelected);

    QObject::connect(panel, &LocationBucketPanel::addBucketRequested, &handlers,
                     &LocationHandlers::addLocationBucket);
    QObject::connect(panel, &LocationBucketPanel::removeBucketRequested, &handlers,
                     &LocationHandlers::removeLocationBucket);
    QObject::connect(panel, &LocationBucketPanel::toggleSortRequested, &handlers,
                     &LocationHandlers::toggleLocationBucketSortDirection);
    QObject::connect(panel, &LocationBucketPanel::filesDropped, &handlers,
                     [h = &handlers](const LocationBucket &bucket, const QStringList &paths) {
                         // The returned task is dropped; a QCoro task starts at the call and runs
                         // on without an owner.
                         h->onLocationAssignment(bucket, paths);
                     });
    QObject::connect(panel, &LocationBucketPanel::placeFromTrackRequested, &handlers,
                     [h = &handlers, state] { h->onPlaceFromTrack(state->selectedPaths()); });
    panel->setGeocoder(&GeocodingService::geocodeAddress);
    bindMap(tiles, panel->mapView());
    // The connections report later changes only, so the current state is pushed once by hand.
    showBuckets();
    showSelected();
}

void LocationPanelBinding::bindMap(MapTileService *tiles, MapView *view)
{
    // A view asks for tiles and the service answers by signal. Several views can share one
    // service; each then receives the tiles the others asked for as well.
    QObject::connect(view, &MapView::tilesNeeded, tiles, &MapTileService::request);
    QObject::connect(tiles, &MapTileService::tileReady, view, &MapView::setTile);
}

} // namespace tarvik
