/*
 * Joins the folder's pins to a map and a line of text below it, in a dialog that leaves the main
 * window usable. Clicks go from the map to the state, and the state's changed signal leads back to
 * showState, which sets pins, highlight and summary anew.
 */
#include "screens/folder_map_window.h"

#include "screens/folder_map_state.h"
#include "services/images/map_tile_service.h"
#include "views/track_map_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarvik {

FolderMapWindow::FolderMapWindow(HomeState &state, MapTileService *tiles, QWidget *parent)
    : QDialog(parent),
      m_state(new FolderMapState(state, this)),
      m_map(new TrackMapView(this)),
      m_summary(new QLabel(this))
{
    setWindowTitle(tr("Folder Map"));
    setModal(false);
    m_map->setClustering(true);
    m_map->setAccessibleName(tr("Folder map"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_map, 1);
    layout->addWidget(m_summary);
    resize(640, 480);

    if (tiles) {
        connect(m_map, &TrackMapView::tilesNeeded, tiles, &MapTileService::request);
        connect(tiles, &MapTileService::tileReady, m_map, &TrackMapView::setTile);
    }
    connect(m_map, &TrackMapView::pinClicked, m_state, &FolderMapState::selectPin);
    connect(m_state, &FolderMapState::changed, this, &FolderMapWindow::showState);
    // Started after the connection above, because refresh emits changed before its first wait.
    m_state->refresh();
    showState();
}

void FolderMapWindow::showState()
{
    // Each pin carries its index in the state's list as its row, the number selectPin takes back
    // on a click; both sides must count the same list.
    QList<TrackMapView::Pin> pins;
    const QList<FolderMapState::Pin> &shown = m_state->pins();
    for (qsizetype i = 0; i < shown.size(); ++i)
        pins.append(TrackMapView::Pin{int(i), shown[i].position});
    m_map->setPins(pins);
    m_map->setSelectedRow(m_state->selectedPin());
    const QString summary = m_state->isLoading()
        ? tr("Reading the photos' positions…")
        : tr("%n photo(s) with a position", nullptr, int(shown.size()));
    m_summary->setText(summary);
    // A screen reader reads the label's value, not a fixed name in front of it.
    m_summary->setAccessibleName(summary);
}

} // namespace tarvik
