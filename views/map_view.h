#pragma once

#include "models/gps_location.h"
#include "models/map_tile.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace tarvik {

// A small still map: Web Mercator at zoom 12 centred on one position, with a pin
// at the centre. It fetches nothing; it says which tiles it needs and shows those
// it is given, on light grey until they come. It takes no gestures.
class MapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int zoom = 12;
    static constexpr int pinSize = 30;
    static constexpr int cornerRadius = 8;

    explicit MapView(QWidget *parent = nullptr);

    void setPosition(const std::optional<GpsLocation> &position);
    const std::optional<GpsLocation> &position() const { return m_position; }
    // A tile it does not need (any more) is ignored.
    void setTile(const MapTile &tile, const QImage &image);

    // The tiles covering the view now, and how many of them are shown.
    QList<MapTile> neededTiles() const { return m_placement.keys(); }
    int shownTileCount() const { return int(m_images.size()); }

    QSize sizeHint() const override { return QSize(240, 120); }

Q_SIGNALS:
    void tilesNeeded(const QList<MapTile> &tiles);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // On dense screens tiles of the next zoom level, drawn at half size, keep the
    // map at the scale of `zoom` and sharp.
    int tileZoom() const;
    void placeTiles();
    void paintPin(QPainter &painter, const QPointF &centre) const;

    std::optional<GpsLocation> m_position;
    QHash<MapTile, QPointF> m_placement; // top-left corner of each needed tile
    QHash<MapTile, QImage> m_images;
    qreal m_tileEdge = MapTile::edge;   // logical pixels of one drawn tile
    qreal m_placedRatio = 0;            // the device pixel ratio the tiles were placed for
    QSize m_placedSize;
};

} // namespace tarvik
