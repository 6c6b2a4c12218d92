#include "views/location_bucket_tile.h"

#include "views/file_row_delegate.h"
#include "views/location_bucket_drag_feedback.h"
#include "views/location_bucket_mime.h"
#include "views/place_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor dropOrange(0xff, 0x98, 0x00);

} // namespace

QColor LocationBucketTile::pinColour()
{
    return FileRowDelegate::locationBucketDropColour();
}

LocationBucketTile::LocationBucketTile(LocationBucket bucket, QWidget *parent)
    : DraggableTile(dropOrange, parent), m_bucket(std::move(bucket))
{
    setAccessibleName(m_bucket.name());
    setAccessibleDescription(m_bucket.subtitle());
    setCursor(Qt::OpenHandCursor);

    auto *icon = new QLabel(this);
    icon->setPixmap(PlaceIcons::pin(pinColour(), 20, devicePixelRatioF()));
    auto *title = new QLabel(m_bucket.name(), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *subtitle = new QLabel(m_bucket.subtitle(), this);
    QFont small = subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    subtitle->setFont(small);
    subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_remove = new QToolButton(this);
    m_remove->setText(QStringLiteral("×"));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(tr("Remove"));
    m_remove->setAccessibleName(tr("Remove %1").arg(m_bucket.name()));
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

QMimeData *LocationBucketTile::dragData() const
{
    return LocationBucketMime::encode(m_bucket);
}

QPixmap LocationBucketTile::dragImage(qreal devicePixelRatio) const
{
    return LocationBucketDragFeedback(m_bucket).pixmap(devicePixelRatio);
}

void LocationBucketTile::filesArrived(const QStringList &paths)
{
    Q_EMIT filesDropped(m_bucket, paths);
}
