#pragma once

#include "views/drag_chip.h"

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <functional>

class QMimeData;
class QToolButton;

namespace tarvik {

// What tells one kind of bucket tile from another; the rest is the same for all.
struct BucketTileFace
{
    QPixmap icon; // 20 px, in the kind's colour
    QString title;
    QString subtitle;
    QString description; // heard after the name; empty for none
    QColor dropColour; // the frame while files hover over the tile
    QColor chipColour; // the chip under the pointer while the tile is dragged
    DragChip::Icon chipIcon = DragChip::Icon::Calendar;
    std::function<QMimeData *()> payload; // what a drag of the tile carries
};

// A bucket in its panel: an icon, a title over a subtitle and a remove button. It
// is dragged onto rows with the payload its kind gives, takes files dragged from
// the list, and shows a tinted frame in its kind's colour while files hover over it.
class DraggableTile : public QFrame
{
    Q_OBJECT
public:
    bool isDropHover() const { return m_dropHover; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeClicked();
    void filesDropped(const QStringList &paths);

protected:
    DraggableTile(BucketTileFace face, QWidget *parent);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setDropHover(bool hover);
    void startDrag();

    BucketTileFace m_face;
    QToolButton *m_remove = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dropHover = false;
};

} // namespace tarvik
