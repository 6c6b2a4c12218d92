#pragma once

#include <QDialog>

class QLabel;

namespace tarvik {

class FolderMapState;
class HomeState;
class MapTileService;
class TrackMapView;

// The folder on a map, beside the main window: the photos with a position as
// pins, clustered where they crowd, the selected photo's pin highlighted; a
// click on a pin (or a cluster, its first photo) selects that row in the list.
class FolderMapWindow : public QDialog
{
    Q_OBJECT
public:
    FolderMapWindow(HomeState &state, MapTileService *tiles, QWidget *parent = nullptr);

    FolderMapState *state() const { return m_state; }
    TrackMapView *map() const { return m_map; }

private:
    void showState();

    FolderMapState *m_state;
    TrackMapView *m_map;
    QLabel *m_summary;
};

} // namespace tarvik
