#include "views/bucket_tile.h"

#include "views/bucket_drag_feedback.h"
#include "views/date_bucket_mime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor teal(0x00, 0x96, 0x88);

} // namespace

BucketTile::BucketTile(DateBucket bucket, QWidget *parent)
    : DraggableTile(teal, parent), m_bucket(std::move(bucket))
{
    setAccessibleName(m_bucket.label());
    setCursor(Qt::OpenHandCursor);

    auto *icon = new QLabel(this);
    icon->setPixmap(calendarIcon(granularityColour(m_bucket.granularity()), 20,
                                 devicePixelRatioF()));
    auto *title = new QLabel(m_bucket.label(), this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *subtitle = new QLabel(dateGranularityName(m_bucket.granularity()), this);
    QFont small = subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    subtitle->setFont(small);
    subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_remove = new QToolButton(this);
    m_remove->setText(QStringLiteral("×"));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(tr("Remove"));
    m_remove->setAccessibleName(tr("Remove %1").arg(m_bucket.label()));
    m_remove->setCursor(Qt::ArrowCursor);
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeClicked(m_bucket); });

    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(title);
    text->addWidget(subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 4, 4);
    row->addWidget(icon);
    row->addLayout(text, 1);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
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

QMimeData *BucketTile::dragData() const
{
    return DateBucketMime::encode(m_bucket);
}

QPixmap BucketTile::dragImage(qreal devicePixelRatio) const
{
    return BucketDragFeedback(m_bucket).pixmap(devicePixelRatio);
}

void BucketTile::filesArrived(const QStringList &paths)
{
    Q_EMIT filesDropped(m_bucket, paths);
}
