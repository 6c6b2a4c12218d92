#pragma once

#include "models/location_bucket.h"

#include <QFrame>
#include <QPoint>
#include <QStringList>

class QToolButton;

// One location bucket in the panel: dragged onto rows to give them its place, and
// a target for files dragged from the list. It hands both, and its close button,
// to the panel.
class LocationBucketTile : public QFrame
{
    Q_OBJECT
public:
    explicit LocationBucketTile(LocationBucket bucket, QWidget *parent = nullptr);

    static QColor pinColour(); // deep orange, as the rows' highlight for a bucket

    const LocationBucket &bucket() const { return m_bucket; }
    bool isDropHover() const { return m_dropHover; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeClicked(const LocationBucket &bucket);
    void filesDropped(const LocationBucket &bucket, const QStringList &paths);

protected:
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

    LocationBucket m_bucket;
    QToolButton *m_remove = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dropHover = false;
};
