#pragma once

#include "models/date_bucket.h"

#include "views/bucket_panel.h"

class QAction;
class QLineEdit;
class QMenu;

namespace tarvik {

class BucketTile;

// The "Date Buckets" panel: an entry field, the decade menu, the sort button and
// one tile per bucket. It keeps no buckets of its own: the home screen hands the
// list in and gets every add, removal, sort flip and drop back.
class DateBucketPanel : public BucketPanel
{
    Q_OBJECT
public:
    static constexpr int firstDecade = 1950;
    static constexpr int lastDecade = 2020;

    explicit DateBucketPanel(QWidget *parent = nullptr);

    // The buckets in display order.
    void setBuckets(const QList<DateBucket> &buckets);

    // Enter, or the add button in the field.
    void addTypedBucket();
    // The year buckets firstYear to firstYear + 9 that the list does not hold yet.
    void addDecade(int firstYear);

    QLineEdit *field() const { return m_field; }
    QToolButton *decadeButton() const { return m_decade; }
    QMenu *decadeMenu() const { return m_decadeMenu; }
    QList<BucketTile *> tiles() const { return m_tiles; }

Q_SIGNALS:
    void addBucketRequested(const DateBucket &bucket);
    void removeBucketRequested(const DateBucket &bucket);
    void filesDropped(const DateBucket &bucket, const QStringList &paths);

private:
    void applyIcons() override;
    void rebuildTiles();

    QList<DateBucket> m_buckets;
    QList<BucketTile *> m_tiles;
    QLineEdit *m_field = nullptr;
    QAction *m_add = nullptr;
    QToolButton *m_decade = nullptr;
    QMenu *m_decadeMenu = nullptr;
};

} // namespace tarvik
