/*
 * Places geographic positions on a tiled map and lets pins be clicked and dragged. frame() is the
 * hub: it picks zoom and centre from the data and the widget's size, works out which tiles cover
 * the widget and asks for them through tilesNeeded; setTile() later supplies their images.
 * pointOf() and positionAt() convert both ways with that same zoom and centre, so drawing, hit
 * tests and drops agree. Clusters are worked out afresh for painting and for hit tests. A drop is
 * only reported: the pin's stored position stays as it was until setPins() brings a new one.
 */
#include "views/track_map_view.h"

#include "views/view_colors.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

const QColor trackBlue(0x1e, 0x63, 0xd6);
const QColor selectedOrange(0xff, 0x98, 0x00);
constexpr int margin = 24;

// World pixels: the whole map at this zoom, measured from its top left corner, so one zoom level
// deeper doubles each coordinate.
QPointF world(const GpsLocation &position, int zoom)
{
    return MapTile::tilePoint(position.latitude(), position.longitude(), zoom) * MapTile::edge;
}

} // namespace

TrackMapView::TrackMapView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 120);
    setAccessibleName(tr("Map"));
    setMouseTracking(false);
}

void TrackMapView::setTrack(std::vector<GpsLocation> line, std::vector<GpsLocation> untimed)
{
    m_line = std::move(line);
    m_untimed = std::move(untimed);
    frame();
}

void TrackMapView::setPins(QList<Pin> pins)
{
    // While a line is shown, new pins leave the view where it is; the next frame(), on a resize
    // for example, takes them into account.
    const bool reframe = m_line.empty();
    m_pins = std::move(pins);
    setAccessibleDescription(tr("%n pin(s)", nullptr, int(m_pins.size())));
    if (reframe)
        frame(); // without a track the pins alone decide the frame
    update();
}

void TrackMapView::setSelectedRow(int row)
{
    m_selected = row;
    update();
}

void TrackMapView::setTile(const MapTile &tile, const QImage &image)
{
    // Answers can arrive after the view has been reframed; images for tiles no longer placed are
    // dropped.
    if (!m_placement.contains(tile) || image.isNull())
        return;
    m_images.insert(tile, image);
    update();
}

QPointF TrackMapView::pointOf(const GpsLocation &position) const
{
    return world(position, m_zoom) - m_centre + QPointF(width() / 2.0, height() / 2.0);
}

GpsLocation TrackMapView::positionAt(const QPointF &point) const
{
    const QPointF w = point - QPointF(width() / 2.0, height() / 2.0) + m_centre;
    const double size = double(MapTile::edge) * MapTile::tilesAcross(m_zoom);
    // The inverse of the Mercator projection: x runs from -180 to 180 over the world's width, and
    // y goes through atan(sinh()). Halfway down, 1 - 2 * 0.5 is 0, the equator; the top edge gives
    // about 85.05 degrees.
    const double longitude = w.x() / size * 360 - 180;
    const double latitude =
        std::atan(std::sinh(std::numbers::pi * (1 - 2 * w.y() / size))) * 180 / std::numbers::pi;
    return GpsLocation(std::clamp(latitude, -90.0, 90.0), std::clamp(longitude, -180.0, 180.0));
}

void TrackMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    frame();
}

void TrackMapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    frame();
}

void TrackMapView::frame()
{
    std::vector<const GpsLocation *> all;
    for (const GpsLocation &p : m_line)
        all.push_back(&p);
    for (const GpsLocation &p : m_untimed)
        all.push_back(&p);
    for (const Pin &pin : std::as_const(m_pins))
        all.push_back(&pin.position);
    // With nothing to show, zoom and centre keep their values and this stays empty, which further
    // down also drops the images.
    QHash<MapTile, QPointF> placement;
    if (!all.empty() && width() > 0 && height() > 0) {
        // The deepest zoom at which everything fits inside the margins.
        m_zoom = 1;
        for (int z = maxZoom; z >= 1; --z) {
            const QPointF first = world(*all.front(), z);
            qreal left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
            for (const GpsLocation *p : all) {
                const QPointF w = world(*p, z);
                left = std::min(left, w.x());
                right = std::max(right, w.x());
                top = std::min(top, w.y());
                bottom = std::max(bottom, w.y());
            }
            const QRectF box(QPointF(left, top), QPointF(right, bottom));
            // In a 480 by 320 widget the box may measure up to 432 by 272. A single position makes
            // a box of no size, which fits at maxZoom at once.
            if (box.width() <= width() - 2 * margin && box.height() <= height() - 2 * margin) {
                m_zoom = z;
                m_centre = box.center();
                break;
            }
            // Set for each zoom that fails, so if even zoom 1 is too deep, the centre left behind
            // is the one for zoom 1, matching m_zoom.
            m_centre = box.center();
        }
        const QPointF origin = m_centre - QPointF(width() / 2.0, height() / 2.0);
        const int across = MapTile::tilesAcross(m_zoom);
        const int edge = MapTile::edge;
        for (int row = int(std::floor(origin.y() / edge));
             row <= int(std::floor((origin.y() + height() - 1) / edge)); ++row) {
            if (row < 0 || row >= across)
                continue;
            for (int column = int(std::floor(origin.x() / edge));
                 column <= int(std::floor((origin.x() + width() - 1) / edge)); ++column) {
                // Columns wrap round the globe while the drawing position keeps the unwrapped
                // number: with 4 across, column -1 shows tile 3. Adding across is needed because %
                // keeps the sign.
                const MapTile tile{m_zoom, ((column % across) + across) % across, row};
                placement.insert(tile, QPointF(column * edge, row * edge) - origin);
            }
        }
    }
    // Only images of placed tiles are kept, the same rule setTile() applies, so the store does not
    // grow as the view changes.
    for (auto it = m_images.begin(); it != m_images.end();)
        it = placement.contains(it.key()) ? std::next(it) : m_images.erase(it);
    const bool changed = placement.keys() != m_placement.keys();
    m_placement = placement;
    if (changed && !m_placement.isEmpty())
        Q_EMIT tilesNeeded(m_placement.keys());
    update();
}

QList<TrackMapView::Cluster> TrackMapView::clusters() const
{
    QList<Cluster> result;
    for (const Pin &pin : m_pins) {
        const QPointF point = pointOf(pin.position);
        bool joined = false;
        if (m_clustering) {
            // Greedy and dependent on pin order: a pin joins the first cluster within reach, whose
            // centre then moves to the mean. Pins at x 0, 20 and 40 give a pair at 10 and a
            // single, since 40 is then 30 away.
            for (Cluster &cluster : result) {
                if (QLineF(cluster.centre, point).length() <= clusterDistance) {
                    const qreal n = cluster.rows.size();
                    cluster.centre = (cluster.centre * n + point) / (n + 1);
                    cluster.rows.append(pin.row);
                    joined = true;
                    break;
                }
            }
        }
        if (!joined)
            result.append(Cluster{{pin.row}, point});
    }
    return result;
}

std::optional<int> TrackMapView::clusterAt(const QPointF &point) const
{
    const QList<Cluster> all = clusters();
    // The last drawn is on top.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        // Four pixels more than is drawn: 16 for a cluster, 11 for a single pin.
        const qreal reach = all[i].rows.size() > 1 ? clusterDistance / 2.0 + 4 : pinRadius + 4;
        if (QLineF(all[i].centre, point).length() <= reach)
            return all[i].rows.front();
    }
    return std::nullopt;
}

void TrackMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), loadingGrey);
    for (auto it = m_placement.constBegin(); it != m_placement.constEnd(); ++it) {
        const auto image = m_images.constFind(it.key());
        if (image != m_images.constEnd())
            painter.drawImage(QRectF(it.value(), QSizeF(MapTile::edge, MapTile::edge)), *image);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_line.size() > 1) {
        QPainterPath path(pointOf(m_line.front()));
        for (size_t i = 1; i < m_line.size(); ++i)
            path.lineTo(pointOf(m_line[i]));
        painter.setPen(QPen(trackBlue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x60, 0x60, 0x60));
    for (const GpsLocation &point : m_untimed)
        painter.drawEllipse(pointOf(point), 2.0, 2.0);

    for (const Cluster &cluster : clusters()) {
        const bool selected = cluster.rows.contains(m_selected);
        QPointF centre = cluster.centre;
        if (m_dragRow >= 0 && cluster.rows.size() == 1 && cluster.rows.front() == m_dragRow)
            centre = m_dragPoint;
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(selected ? selectedOrange : pinRed);
        if (cluster.rows.size() == 1) {
            painter.drawEllipse(centre, qreal(pinRadius), qreal(pinRadius));
            continue;
        }
        const qreal radius = clusterDistance / 2.0;
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
                         Qt::AlignCenter, QString::number(cluster.rows.size()));
    }
}

void TrackMapView::mousePressEvent(QMouseEvent *event)
{
    m_dragRow = -1;
    m_dragged = false;
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<int> row = clusterAt(event->position())) {
        m_dragRow = *row;
        m_dragPoint = event->position();
        Q_EMIT pinClicked(*row);
    }
}

void TrackMapView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragRow < 0 || !m_draggable)
        return;
    m_dragged = true;
    m_dragPoint = event->position();
    update();
}

void TrackMapView::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag is cleared before the signal goes out, so a slot that calls back into the view or
    // opens a dialog finds no drag in progress.
    const int row = m_dragRow;
    const bool dragged = m_dragged;
    m_dragRow = -1;
    m_dragged = false;
    if (row >= 0 && dragged && m_draggable)
        Q_EMIT pinDropped(row, positionAt(event->position()));
    update();
}

} // namespace tarvik
