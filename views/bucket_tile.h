#pragma once

#include "models/date_bucket.h"
#include "views/draggable_tile.h"

#include <QStringList>

class QToolButton;

// One date bucket in the panel: dragged onto rows to date them, and a target for
// files dragged from the list. It hands both, and its close button, to the panel.
class BucketTile : public DraggableTile
{
    Q_OBJECT
public:
    explicit BucketTile(DateBucket bucket, QWidget *parent = nullptr);

    const DateBucket &bucket() const { return m_bucket; }
    QToolButton *removeButton() const { return m_remove; }

    // The calendar colour that tells the granularity: blue, teal, green.
    static QColor granularityColour(DateGranularity granularity);
    static QPixmap calendarIcon(const QColor &colour, int edge, qreal devicePixelRatio = 1);

Q_SIGNALS:
    void removeClicked(const DateBucket &bucket);
    void filesDropped(const DateBucket &bucket, const QStringList &paths);

protected:
    QMimeData *dragData() const override;
    QPixmap dragImage(qreal devicePixelRatio) const override;
    void filesArrived(const QStringList &paths) override;

private:
    DateBucket m_bucket;
    QToolButton *m_remove = nullptr;
};
