/*
 * A bucket tile that is both a drag source and a drop target for files. A left press is
 * remembered, and enough movement turns it into a drag carrying the payload from m_face. For
 * incoming drags, dragEnterEvent decides by decoding the file paths and keeps the verdict in
 * m_dropHover, which both the move handler and the painting read; a drop decodes the paths again
 * and emits filesDropped.
 */
#include "views/draggable_tile.h"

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

#include <algorithm>

namespace tarvik {

// The face is moved into m_face, so the body must read the member, not the emptied parameter.
DraggableTile::DraggableTile(BucketTileFace face, QWidget *parent)
    : QFrame(parent), m_face(std::move(face))
{
    setAcceptDrops(true);
    setAccessibleName(m_face.title);
    if (!m_face.description.isEmpty())
        setAccessibleDescription(m_face.description);
    setCursor(Qt::OpenHandCursor);

    auto *icon = new QLabel(this);
    icon->setPixmap(m_face.icon);
    auto *title = new QLabel(m_face.title, this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *subtitle = new QLabel(m_face.subtitle, this);
    subtitle->setTextFormat(Qt::PlainText);
    QFont small = subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    subtitle->setFont(small);
    subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_remove = new QToolButton(this);
    m_remove->setText(QStringLiteral("×"));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(tr("Remove"));
    m_remove->setAccessibleName(tr("Remove %1").arg(m_face.title));
    // Without its own cursor the button would inherit the tile's open hand.
    m_remove->setCursor(Qt::ArrowCursor);
    connect(m_remove, &QToolButton::clicked, this, &DraggableTile::removeClicked);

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

void DraggableTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void DraggableTile::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4
    // down begins the drag.
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, because exec blocks until the drop and later moves must
        // not start a second drag from the same press.
        m_pressed = false;
        startDrag();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void DraggableTile::startDrag()
{
    auto *drag = new QDrag(this);
    // The payload is made anew for each drag, since QDrag takes ownership of its mime data.
    drag->setMimeData(m_face.payload());
    const QPixmap image = DragChip::render(m_face.title, m_face.chipColour, m_face.chipIcon,
                                           devicePixelRatioF());
    drag->setPixmap(image);
    const QSize size = image.deviceIndependentSize().toSize();
    // Keeps the pointer on the chip even when the tile is larger. On a chip 142 wide, a press at x
    // = 30 stays at 30, while one at 150 is held to the middle, 71.
    drag->setHotSpot(QPoint(std::min(m_pressPos.x(), size.width() / 2),
                            std::min(m_pressPos.y(), size.height() / 2)));
    drag->exec(Qt::CopyAction);
}

void DraggableTile::dragEnterEvent(QDragEnterEvent *event)
{
    if (FilePathsMime::decode(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropHover(true);
}

void DraggableTile::dragMoveEvent(QDragMoveEvent *event)
{
    // Repeats the verdict from dragEnterEvent, so the paths need not be decoded on each move.
    if (m_dropHover)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DraggableTile::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropHover(false);
    QFrame::dragLeaveEvent(event);
}

void DraggableTile::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the highlight is cleared here, before the paths are
    // checked, and goes away for a refused drop too.
    setDropHover(false);
    const QStringList paths = FilePathsMime::decode(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths);
}

void DraggableTile::setDropHover(bool hover)
{
    // Skips the repaint when nothing changes.
    if (m_dropHover == hover)
        return;
    m_dropHover = hover;
    update();
}

void DraggableTile::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the outline to pixel centres, so a one-wide line stays sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dropHover) {
        QColor tint = m_face.dropColour;
        tint.setAlphaF(0.12);
        p.setBrush(tint);
        p.setPen(QPen(m_face.dropColour, 1.5));
    } else {
        p.setBrush(palette().color(QPalette::Base));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
    }
    p.drawRoundedRect(box, 6, 6);
    // The painter has to be closed before QFrame's paintEvent opens its own on the same widget.
    p.end();
    QFrame::paintEvent(event);
}

} // namespace tarvik
