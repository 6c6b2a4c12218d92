#pragma once

#include "models/date_bucket.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class BucketTile;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The "Date Buckets" panel: an entry field, the decade menu, the sort button and
// one tile per bucket. It keeps no buckets of its own: the home screen hands the
// list in and gets every add, removal, sort flip and drop back.
class DateBucketPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int firstDecade = 1950;
    static constexpr int lastDecade = 2020;

    explicit DateBucketPanel(QWidget *parent = nullptr);

    // The buckets in display order.
    void setBuckets(const QList<DateBucket> &buckets);
    void setSortAscending(bool ascending);

    // Enter, or the add button in the field.
    void addTypedBucket();
    // The year buckets firstYear to firstYear + 9 that the list does not hold yet.
    void addDecade(int firstYear);

    QString errorText() const;
    QLineEdit *field() const { return m_field; }
    QToolButton *sortButton() const { return m_sort; }
    QToolButton *decadeButton() const { return m_decade; }
    QMenu *decadeMenu() const { return m_decadeMenu; }
    QLabel *emptyLabel() const { return m_empty; }
    QList<BucketTile *> tiles() const { return m_tiles; }

Q_SIGNALS:
    void addBucketRequested(const DateBucket &bucket);
    void removeBucketRequested(const DateBucket &bucket);
    void filesDropped(const DateBucket &bucket, const QStringList &paths);
    void toggleSortRequested();

protected:
    // A new theme redraws the header's icons in its text colour.
    void changeEvent(QEvent *event) override;

private:
    void applyIcons();
    void setError(const QString &text);
    void rebuildTiles();

    QList<DateBucket> m_buckets;
    QList<BucketTile *> m_tiles;
    QLabel *m_icon = nullptr;
    QAction *m_add = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QToolButton *m_sort = nullptr;
    QToolButton *m_decade = nullptr;
    QMenu *m_decadeMenu = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
};
