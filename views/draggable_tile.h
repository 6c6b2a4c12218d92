#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QStringList>

class QMimeData;

// A bucket tile's shared behaviour: it is dragged onto rows with the payload its
// kind gives, takes files dragged from the list, and shows a tinted frame in its
// kind's colour while files hover over it.
class DraggableTile : public QFrame
{
    Q_OBJECT
public:
    bool isDropHover() const { return m_dropHover; }

protected:
    DraggableTile(QColor dropColour, QWidget *parent);

    virtual QMimeData *dragData() const = 0;
    virtual QPixmap dragImage(qreal devicePixelRatio) const = 0;
    virtual void filesArrived(const QStringList &paths) = 0;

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

    QColor m_dropColour;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dropHover = false;
};
