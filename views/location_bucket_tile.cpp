#include "views/location_bucket_tile.h"

#include "views/file_paths_mime.h"
#include "views/file_row_delegate.h"
#include "views/location_bucket_drag_feedback.h"
#include "views/location_bucket_mime.h"
#include "views/place_icons.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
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
    : QFrame(parent), m_bucket(std::move(bucket))
{
    setAcceptDrops(true);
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
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_bucket.name());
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

void LocationBucketTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void LocationBucketTile::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void LocationBucketTile::startDrag()
{
    auto *drag = new QDrag(this);
    drag->setMimeData(LocationBucketMime::encode(m_bucket));
    const QPixmap image = LocationBucketDragFeedback(m_bucket).pixmap(devicePixelRatioF());
    drag->setPixmap(image);
    const QSize size = image.deviceIndependentSize().toSize();
    drag->setHotSpot(QPoint(std::min(m_pressPos.x(), size.width() / 2),
                            std::min(m_pressPos.y(), size.height() / 2)));
    drag->exec(Qt::CopyAction);
}

void LocationBucketTile::dragEnterEvent(QDragEnterEvent *event)
{
    if (FilePathsMime::decode(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropHover(true);
}

void LocationBucketTile::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_dropHover)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LocationBucketTile::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropHover(false);
    QFrame::dragLeaveEvent(event);
}

void LocationBucketTile::dropEvent(QDropEvent *event)
{
    setDropHover(false);
    const QStringList paths = FilePathsMime::decode(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(m_bucket, paths);
}

void LocationBucketTile::setDropHover(bool hover)
{
    if (m_dropHover == hover)
        return;
    m_dropHover = hover;
    update();
}

void LocationBucketTile::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dropHover) {
        QColor tint = dropOrange;
        tint.setAlphaF(0.12);
        p.setBrush(tint);
        p.setPen(QPen(dropOrange, 1.5));
    } else {
        p.setBrush(palette().color(QPalette::Base));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
    }
    p.drawRoundedRect(box, 6, 6);
    p.end();
    QFrame::paintEvent(event);
}
