#include "views/bucket_tile.h"

#include "views/bucket_drag_feedback.h"
#include "views/date_bucket_mime.h"
#include "views/file_paths_mime.h"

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

const QColor teal(0x00, 0x96, 0x88);

} // namespace

BucketTile::BucketTile(DateBucket bucket, QWidget *parent)
    : QFrame(parent), m_bucket(std::move(bucket))
{
    setAcceptDrops(true);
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
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_bucket.label());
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

void BucketTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void BucketTile::mouseMoveEvent(QMouseEvent *event)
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

void BucketTile::startDrag()
{
    auto *drag = new QDrag(this);
    drag->setMimeData(DateBucketMime::encode(m_bucket));
    const QPixmap image = BucketDragFeedback(m_bucket).pixmap(devicePixelRatioF());
    drag->setPixmap(image);
    const QSize size = image.deviceIndependentSize().toSize();
    drag->setHotSpot(QPoint(std::min(m_pressPos.x(), size.width() / 2),
                            std::min(m_pressPos.y(), size.height() / 2)));
    drag->exec(Qt::CopyAction);
}

void BucketTile::dragEnterEvent(QDragEnterEvent *event)
{
    if (FilePathsMime::decode(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropHover(true);
}

void BucketTile::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_dropHover)
        event->acceptProposedAction();
    else
        event->ignore();
}

void BucketTile::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropHover(false);
    QFrame::dragLeaveEvent(event);
}

void BucketTile::dropEvent(QDropEvent *event)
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

void BucketTile::setDropHover(bool hover)
{
    if (m_dropHover == hover)
        return;
    m_dropHover = hover;
    update();
}

void BucketTile::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dropHover) {
        QColor tint = teal;
        tint.setAlphaF(0.12);
        p.setBrush(tint);
        p.setPen(QPen(teal, 1.5));
    } else {
        p.setBrush(palette().color(QPalette::Base));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
    }
    p.drawRoundedRect(box, 6, 6);
    p.end();
    QFrame::paintEvent(event);
}
