/*
 * Works out which map tiles cover the widget around one position, asks for the ones it lacks by
 * signal and paints those it has been given. A change of position, a resize or a show leads to
 * placeTiles(), which rebuilds the placement; setTile() then fills in images as they arrive, in
 * any order. Images are kept only for tiles in the current placement, and painting relies on that.
 */
#include "views/map_view.h"

#include "views/view_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace tarvik {

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(60, 60);
    setAccessibleName(tr("Map"));
}

void MapView::setPosition(const std::optional<GpsLocation> &position)
{
    if (position == m_position)
        return;
    m_position = position;
    setAccessibleDescription(position ? position->label() : QString());
    placeTiles();
}

void MapView::setTile(const MapTile &tile, const QImage &image)
{
    // An answer may arrive after the view has moved on. Storing it would leave an image without a
    // place to be drawn.
    if (!m_placement.contains(tile) || image.isNull())
        return;
    m_images.insert(tile, image);
    update();
}

int MapView::tileZoom() const
{
    // At a ratio of 2 this gives zoom 13, whose tiles are drawn at half their edge and so fill the
    // same area as at zoom 12.
    return devicePixelRatioF() >= 1.5 ? zoom + 1 : zoom;
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing is placed while the view is hidden, so a position set earlier gets its tiles here.
    placeTiles();
}

// Which tiles cover the view, and where each goes; tiles no longer needed are
// let go, and the view asks for the new set.
void MapView::placeTiles()
{
    // Recorded even when no tiles are placed, since paintEvent() schedules another pass for as
    // long as these differ from the widget.
    m_placedRatio = devicePixelRatioF();
    m_placedSize = size();
    QHash<MapTile, QPointF> placement;
    if (m_position && isVisible() && width() > 0 && height() > 0) {
        const int z = tileZoom();
        m_tileEdge = qreal(MapTile::edge) / (1 << (z - zoom));
        // A position counted in tiles, which the tile edge turns into pixels.
        const QPointF point = MapTile::tilePoint(m_position->latitude(),
                                                 m_position->longitude(), z);
        const QPointF centre = point * m_tileEdge; // in logical pixels of the world
        const QPointF origin = centre - QPointF(width() / 2.0, height() / 2.0);
        const int across = MapTile::tilesAcross(z);
        // Rounds down, also left of zero, where a plain cast would turn -0.04 into column 0
        // instead of -1. With tiles of 256, a width of 240 and an origin at 1000, columns 3 and 4
        // are needed, with their corners at -232 and 24.
        const int firstColumn = int(std::floor(origin.x() / m_tileEdge));
        // The last pixel is at width - 1. Without the subtraction a view ending exactly on a tile
        // border would ask for a column it never shows.
        const int lastColumn = int(std::floor((origin.x() + width() - 1) / m_tileEdge));
        const int firstRow = int(std::floor(origin.y() / m_tileEdge));
        const int lastRow = int(std::floor((origin.y() + height() - 1) / m_tileEdge));
        for (int row = firstRow; row <= lastRow; ++row) {
            if (row < 0 || row >= across)
                continue; // beyond the poles stays grey
            for (int column = firstColumn; column <= lastColumn; ++column) {
                // The map goes round at the 180th meridian: column -1 becomes the last one. The
                // second modulo is needed because % keeps the minus sign. The corner still uses
                // the unwrapped column, so the tile lands beside its neighbour.
                const int wrapped = ((column % across) + across) % across;
                placement.insert(MapTile{z, wrapped, row},
                                 QPointF(column * m_tileEdge, row * m_tileEdge) - origin);
            }
        }
    }
    // Compared before the old placement is overwritten.
    const bool changed = placement != m_placement;
    m_placement = placement;
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (m_placement.contains(it.key()))
            ++it;
        else
            it = m_images.erase(it);
    }
    update();
    // An identical placement asks for nothing, so showing the view again doesn't repeat requests.
    // A changed one asks again for tiles still on their way.
    if (changed && !m_placement.isEmpty()) {
        QList<MapTile> wanted;
        for (auto it = m_placement.cbegin(); it != m_placement.cend(); ++it)
            if (!m_images.contains(it.key()))
                wanted.append(it.key());
        if (!wanted.isEmpty())
            Q_EMIT tilesNeeded(wanted);
    }
}

void MapView::paintEvent(QPaintEvent *)
{
    // A move to a screen of another density needs other tiles.
    if (!qFuzzyCompare(m_placedRatio, devicePixelRatioF()) || m_placedSize != size())
        QTimer::singleShot(0, this, &MapView::placeTiles);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(frame);
    painter.fillRect(rect(), loadingGrey);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        // Each stored image has a placement, so the lookup never falls back to the default corner.
        const QPointF corner = m_placement.value(it.key());
        painter.drawImage(QRectF(corner, QSizeF(m_tileEdge, m_tileEdge)), it.value());
    }
    if (m_position)
        paintPin(painter, QRectF(rect()).center());
}

// A map pin in a pinSize square centred on the position, its point at the bottom.
void MapView::paintPin(QPainter &painter, const QPointF &centre) const
{
    // For a size of 30 the head has a radius of 9 and its centre 10.5 below the top; the point
    // ends 0.9 above the bottom, which leaves room for the outline.
    const qreal s = pinSize;
    const QRectF box(centre - QPointF(s / 2, s / 2), QSizeF(s, s));
    const qreal r = s * 0.3;
    const QPointF head(box.center().x(), box.top() + r + s * 0.05);
    QPainterPath pin;
    pin.moveTo(box.center().x(), box.bottom() - s * 0.03);
    pin.cubicTo(head.x() - r * 0.9, head.y() + r * 1.4, head.x() - r, head.y() + r * 0.6,
                head.x() - r, head.y());
    // Starts at the left, where the first curve ended, and runs clockwise over the top to the
    // right, where the second one begins.
    pin.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(head.x() + r, head.y() + r * 0.6, head.x() + r * 0.9, head.y() + r * 1.4,
                box.center().x(), box.bottom() - s * 0.03);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(pinRed);
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(head, r * 0.4, r * 0.4);
}

} // namespace tarvik
