#include "views/bucket_tile.h"

#include "views/date_bucket_mime.h"
#include "views/file_row_delegate.h"

#include <QPainter>

namespace tarvik {

namespace {

const QColor teal(0x00, 0x96, 0x88);

} // namespace

BucketTile::BucketTile(DateBucket bucket, QWidget *parent)
    : DraggableTile(
        BucketTileFace{
            .icon = calendarIcon(granularityColour(bucket.granularity()), 20,
                                 parent ? parent->devicePixelRatioF() : 1),
            .title = bucket.label(),
            .subtitle = dateGranularityName(bucket.granularity()),
            .description = {},
            .dropColour = teal,
            .chipColour = FileRowDelegate::dateBucketDropColour(),
            .chipIcon = DragChip::Icon::Calendar,
            .payload = [bucket] { return DateBucketMime::encode(bucket); },
        },
        parent),
      m_bucket(std::move(bucket))
{
}

QColor BucketTile::granularityColour(DateGranularity granularity)
{
    switch (granularity) {
    case DateGranularity::year:
        return QColor(0x1e, 0x88, 0xe5); // blue
    case DateGranularity::month:
        return teal;
    case DateGranularity::day:
        break;
    }
    return QColor(0x43, 0xa0, 0x47); // green
}

QPixmap BucketTile::calendarIcon(const QColor &colour, int edge, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(edge, edge) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.5, edge * 0.18, edge - 3, edge * 0.78);
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.fillRect(QRectF(body.left(), body.top(), body.width(), body.height() * 0.28), colour);
    p.drawLine(QPointF(edge * 0.32, 1), QPointF(edge * 0.32, edge * 0.3));
    p.drawLine(QPointF(edge * 0.68, 1), QPointF(edge * 0.68, edge * 0.3));
    return pixmap;
}

} // namespace tarvik
