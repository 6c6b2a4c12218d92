#pragma once

#include "models/date_bucket.h"

#include <QList>
#include <QObject>

namespace tarvik {

// The user's date buckets and the panel's two flags. Every change is written to
// the preferences at once; `changed` tells the screen to show the new state.
class DateBucketList : public QObject
{
    Q_OBJECT
public:
    explicit DateBucketList(QObject *parent = nullptr);

    // Flags and list from the preferences; a list that does not read is empty
    // (and is overwritten by the next save).
    void load();

    const QList<DateBucket> &buckets() const { return m_buckets; } // in the order added
    bool sortAscending() const { return m_sortAscending; }
    bool visible() const { return m_visible; }
    // The list sorted by date; reversed when descending. The stored order stays.
    QList<DateBucket> sortedBuckets() const;

    // Refuses a bucket equal to one already there.
    void addBucket(const DateBucket &bucket);
    // The first bucket equal to it.
    void removeBucket(const DateBucket &bucket);
    void saveBuckets();
    void toggleBucketSortDirection();
    void toggleBucketsVisible();

Q_SIGNALS:
    void changed();

private:
    QList<DateBucket> m_buckets;
    bool m_sortAscending = true;
    bool m_visible = true;
};

} // namespace tarvik
