#pragma once

#include "models/location_bucket.h"
#include "views/draggable_tile.h"

#include <QStringList>

class QToolButton;

// One location bucket in the panel: dragged onto rows to give them its place, and
// a target for files dragged from the list. It hands both, and its close button,
// to the panel.
class LocationBucketTile : public DraggableTile
{
    Q_OBJECT
public:
    explicit LocationBucketTile(LocationBucket bucket, QWidget *parent = nullptr);

    static QColor pinColour(); // deep orange, as the rows' highlight for a bucket

    const LocationBucket &bucket() const { return m_bucket; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeClicked(const LocationBucket &bucket);
    void filesDropped(const LocationBucket &bucket, const QStringList &paths);

protected:
    QMimeData *dragData() const override;
    QPixmap dragImage(qreal devicePixelRatio) const override;
    void filesArrived(const QStringList &paths) override;

private:
    LocationBucket m_bucket;
    QToolButton *m_remove = nullptr;
};
