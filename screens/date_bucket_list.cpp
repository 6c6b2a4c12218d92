/*
 * Keeps the date buckets and two panel flags in memory, loaded from the preferences by load(). An
 * edit changes the member, emits `changed`, then saves, so listeners run before the value is
 * stored.
 */
#include "screens/date_bucket_list.h"

#include "models/json_list.h"
#include "services/platform/preferences_service.h"

#include <algorithm>

namespace tarvik {

DateBucketList::DateBucketList(QObject *parent) : QObject(parent) {}

void DateBucketList::load()
{
    PreferencesService &prefs = preferencesService();
    m_visible = prefs.bucketsVisible();
    m_sortAscending = prefs.bucketSortAscending();
    m_buckets = JsonList::read<DateBucket>(prefs.dateBuckets());
    Q_EMIT changed();
}

QList<DateBucket> DateBucketList::sortedBuckets() const
{
    QList<DateBucket> sorted = m_buckets;
    // The sort is stable, so buckets that compare equal stay in the order added. Descending
    // reverses the whole list, ties included: equal A and B show as A, B ascending and as B, A
    // descending.
    std::stable_sort(sorted.begin(), sorted.end(), [](const DateBucket &a, const DateBucket &b) {
        return a.compareTo(b) < 0;
    });
    if (!m_sortAscending)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

void DateBucketList::addBucket(const DateBucket &bucket)
{
    // A duplicate causes neither a signal nor a save.
    if (m_buckets.contains(bucket))
        return;
    m_buckets.append(bucket);
    Q_EMIT changed();
    saveBuckets();
}

void DateBucketList::removeBucket(const DateBucket &bucket)
{
    const qsizetype index = m_buckets.indexOf(bucket);
    if (index < 0)
        return;
    m_buckets.removeAt(index);
    Q_EMIT changed();
    saveBuckets();
}

void DateBucketList::saveBuckets()
{
    preferencesService().setDateBuckets(JsonList::write(m_buckets));
}

void DateBucketList::toggleBucketSortDirection()
{
    m_sortAscending = !m_sortAscending;
    Q_EMIT changed();
    preferencesService().setBucketSortAscending(m_sortAscending);
}

void DateBucketList::toggleBucketsVisible()
{
    m_visible = !m_visible;
    Q_EMIT changed();
    preferencesService().setBucketsVisible(m_visible);
}

} // namespace tarvik
