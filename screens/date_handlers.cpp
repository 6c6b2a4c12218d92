#include "screens/date_handlers.h"

#include "screens/bulk_exif_flow.h"
#include "screens/date_assignment_flow.h"
#include "screens/date_bucket_list.h"
#include "screens/file_date_copy_flow.h"
#include "views/date_bucket_panel.h"

#include <QPointer>

DateHandlers::DateHandlers(const DateFlowHost &host, QObject *parent)
    : QObject(parent),
      m_buckets(new DateBucketList(this)),
      m_assignment(new DateAssignmentFlow(host, this)),
      m_copy(new FileDateCopyFlow(host, this)),
      m_bulk(new BulkExifFlow(host, this))
{
}

void DateHandlers::bindPanel(DateBucketPanel *panel)
{
    const QPointer<DateBucketPanel> shown(panel);
    auto show = [this, shown] {
        if (!shown)
            return;
        shown->setBuckets(m_buckets->sortedBuckets());
        shown->setSortAscending(m_buckets->sortAscending());
    };
    connect(m_buckets, &DateBucketList::changed, panel, show);
    connect(panel, &DateBucketPanel::addBucketRequested, this, &DateHandlers::addBucket);
    connect(panel, &DateBucketPanel::removeBucketRequested, this, &DateHandlers::removeBucket);
    connect(panel, &DateBucketPanel::toggleSortRequested, this,
            &DateHandlers::toggleBucketSortDirection);
    connect(panel, &DateBucketPanel::filesDropped, this,
            [this](const DateBucket &bucket, const QStringList &paths) {
                onDateAssignment(bucket, paths);
            });
    show();
}

void DateHandlers::addBucket(const DateBucket &bucket)
{
    m_buckets->addBucket(bucket);
}

void DateHandlers::removeBucket(const DateBucket &bucket)
{
    m_buckets->removeBucket(bucket);
}

void DateHandlers::toggleBucketSortDirection()
{
    m_buckets->toggleBucketSortDirection();
}

void DateHandlers::toggleBucketsVisible()
{
    m_buckets->toggleBucketsVisible();
}

QList<DateBucket> DateHandlers::sortedBuckets() const
{
    return m_buckets->sortedBuckets();
}

QCoro::Task<> DateHandlers::onDateAssignment(DateBucket bucket, QStringList paths,
                                             std::optional<QDateTime> timestamp)
{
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
