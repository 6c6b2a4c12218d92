#pragma once

#include "models/date_bucket.h"

#include <QFrame>
#include <QPoint>
#include <QStringList>

class QToolButton;

// One date bucket in the panel: dragged onto rows to date them, and a target for
// files dragged from the list. It hands both, and its close button, to the panel.
class BucketTile : public QFrame
{
    Q_OBJECT
public:
    explicit BucketTile(DateBucket bucket, QWidget *parent = nullptr);

    const DateBucket &bucket() const { return m_bucket; }
    bool isDropHover() const { return m_dropHover; }
    QToolButton *removeButton() const { return m_remove; }

    // The calendar colour that tells the granularity: blue, teal, green.
    static QColor granularityColour(DateGranularity granularity);
    static QPixmap calendarIcon(const QColor &colour, int edge, qreal devicePixelRatio = 1);

Q_SIGNALS:
    void removeClicked(const DateBucket &bucket);
    void filesDropped(const DateBucket &bucket, const QStringList &paths);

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

    DateBucket m_bucket;
    QToolButton *m_remove = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dropHover = false;
};
