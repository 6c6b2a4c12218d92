#pragma once

#include "models/gps_location.h"
#include "models/map_tile.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarvik {

// A map that frames everything it is given: a track as a line, its untimed points,
// and numbered pins (one may be selected). Pins close together on screen may be
// drawn as one cluster with their count. Like MapView it fetches nothing: it asks
// for tiles and shows those it is given. A click on a pin, or on a cluster,
// names its first row; dragging a pin (when allowed) names the row and the place
// it was dropped at.
class TrackMapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxZoom = 17;
    static constexpr int pinRadius = 7;
    static constexpr int clusterDistance = 24; // pixels within which pins merge

    explicit TrackMapView(QWidget *parent = nullptr);

    struct Pin
    {
        int row = -1;
        GpsLocation position;
    };
    void setTrack(std::vector<GpsLocation> line, std::vector<GpsLocation> untimed);
    void setPins(QList<Pin> pins);
    void setSelectedRow(int row);
    void setClustering(bool on) { m_clustering = on; update(); }
    void setPinsDraggable(bool on) { m_draggable = on; }
    void setTile(const MapTile &tile, const QImage &image);

    int zoom() const { return m_zoom; }
    QList<MapTile> neededTiles() const { return m_placement.keys(); }
    // Where a place is drawn, and the place at a point of the widget.
    QPointF pointOf(const GpsLocation &position) const;
    GpsLocation positionAt(const QPointF &point) const;
    // The pins as drawn: each cluster's rows (one row when alone) and its centre.
    struct Cluster
    {
        QList<int> rows;
        QPointF centre;
    };
    QList<Cluster> clusters() const;

    QSize sizeHint() const override { return QSize(480, 320); }

Q_SIGNALS:
    void tilesNeeded(const QList<MapTile> &tiles);
    void pinClicked(int row);
    void pinDropped(int row, const GpsLocation &where);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void frame(); // chooses zoom and centre for everything, then the tiles
    std::optional<int> clusterAt(const QPointF &point) const;

    std::vector<GpsLocation> m_line;
    std::vector<GpsLocation> m_untimed;
    QList<Pin> m_pins;
    int m_selected = -1;
    bool m_clustering = false;
    bool m_draggable = false;
    int m_zoom = 12;
    QPointF m_centre; // world pixels at m_zoom
    QHash<MapTile, QPointF> m_placement;
    QHash<MapTile, QImage> m_images;
    int m_dragRow = -1;
    QPointF m_dragPoint;
    bool m_dragged = false;
};

} // namespace tarvik
