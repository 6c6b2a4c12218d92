/*
 * Routes the date events of the screen to the object that does the work. Bucket edits go to the
 * list held by the home state, and each file-changing event starts one of the flows created here.
 * The flow's task is handed back to the caller, who may await it or let it run on.
 */
#include "screens/date_handlers.h"

#include "screens/bulk_exif_flow.h"
#include "screens/date_assignment_flow.h"
#include "screens/date_bucket_list.h"
#include "screens/date_shift_flow.h"
#include "screens/file_date_copy_flow.h"
#include "screens/home_state.h"

namespace tarvik {

// The flows are children of this object, so Qt deletes them with it. They share one state, and
// with it one change slot.
DateHandlers::DateHandlers(HomeState &state, UserPrompts &prompts, QObject *parent)
    : QObject(parent),
      m_state(state),
      m_assignment(new DateAssignmentFlow(state, prompts, this)),
      m_copy(new FileDateCopyFlow(state, prompts, this)),
      m_bulk(new BulkExifFlow(state, prompts, this)),
      m_shift(new DateShiftFlow(state, prompts, this))
{
}

DateBucketList *DateHandlers::bucketList() const
{
    return m_state.dateBucketList();
}

void DateHandlers::addBucket(const DateBucket &bucket)
{
    bucketList()->addBucket(bucket);
}

void DateHandlers::removeBucket(const DateBucket &bucket)
{
    bucketList()->removeBucket(bucket);
}

void DateHandlers::toggleBucketSortDirection()
{
    bucketList()->toggleBucketSortDirection();
}

void DateHandlers::toggleBucketsVisible()
{
    bucketList()->toggleBucketsVisible();
}

QList<DateBucket> DateHandlers::sortedBuckets() const
{
    return bucketList()->sortedBuckets();
}

QCoro::Task<> DateHandlers::onDateAssignment(DateBucket bucket, QStringList paths,
                                             std::optional<QDateTime> timestamp)
{
    // The arguments were taken by value and are moved on into the flow's own coroutine.
    return m_assignment->run(std::move(bucket), std::move(paths), std::move(timestamp));
}

QCoro::Task<> DateHandlers::onFileDateDrop(QString sourcePath, QString targetPath)
{
    return m_copy->run(std::move(sourcePath), std::move(targetPath));
}

QCoro::Task<> DateHandlers::onBulkApplyExif()
{
    return m_bulk->run();
}

QCoro::Task<> DateHandlers::onShiftDates(QStringList paths)
{
    return m_shift->run(std::move(paths));
}

} // namespace tarvik
