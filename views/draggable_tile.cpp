#include "views/draggable_tile.h"

#include "views/file_paths_mime.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

DraggableTile::DraggableTile(QColor dropColour, QWidget *parent)
    : QFrame(parent), m_dropColour(dropColour)
{
    setAcceptDrops(true);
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
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void DraggableTile::startDrag()
{
    auto *drag = new QDrag(this);
    drag->setMimeData(dragData());
    const QPixmap image = dragImage(devicePixelRatioF());
    drag->setPixmap(image);
    const QSize size = image.deviceIndependentSize().toSize();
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
    setDropHover(false);
    const QStringList paths = FilePathsMime::decode(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    filesArrived(paths);
}

void DraggableTile::setDropHover(bool hover)
{
    if (m_dropHover == hover)
        return;
    m_dropHover = hover;
    update();
}

void DraggableTile::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dropHover) {
        QColor tint = m_dropColour;
        tint.setAlphaF(0.12);
        p.setBrush(tint);
        p.setPen(QPen(m_dropColour, 1.5));
    } else {
        p.setBrush(palette().color(QPalette::Base));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
    }
    p.drawRoundedRect(box, 6, 6);
    p.end();
    QFrame::paintEvent(event);
}
