#pragma once

namespace tarvik {

class LocationBucketPanel;
class LocationHandlers;
class MapTileService;
class MapView;

// Ties the location views to the screen's state and services: the panel shows the
// sorted list, the sort direction and the detail file's position from now on, its
// adds, removals, sort flips and file drops go to the handlers, its address
// searches to the geocoder, and every map view gets its tiles from `tiles`.
namespace LocationPanelBinding {

void bind(LocationHandlers &handlers, LocationBucketPanel *panel, MapTileService *tiles);
void bindMap(MapTileService *tiles, MapView *view);

} // namespace LocationPanelBinding

} // namespace tarvik
