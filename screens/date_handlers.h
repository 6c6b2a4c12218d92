#pragma once

#include "models/date_bucket.h"
#include "screens/date_flow_host.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

class BulkExifFlow;
class DateAssignmentFlow;
class DateBucketList;
class DateBucketPanel;
class FileDateCopyFlow;

// The home screen's share of dates in one place: the bucket list with its flags
// and the three flows that write dates into files. The screen forwards its
// handlers here and binds the date bucket panel to it.
class DateHandlers : public QObject
{
    Q_OBJECT
public:
    explicit DateHandlers(const DateFlowHost &host, QObject *parent = nullptr);

    DateBucketList *bucketList() const { return m_buckets; }
    DateAssignmentFlow *assignmentFlow() const { return m_assignment; }
    FileDateCopyFlow *fileDateCopyFlow() const { return m_copy; }
    BulkExifFlow *bulkExifFlow() const { return m_bulk; }

    // The panel shows the sorted list and the sort direction from now on; its
    // adds, removals, sort flips and file drops come back to the handlers.
    void bindPanel(DateBucketPanel *panel);

    void addBucket(const DateBucket &bucket);
    void removeBucket(const DateBucket &bucket);
    void toggleBucketSortDirection();
    void toggleBucketsVisible();
    QList<DateBucket> sortedBuckets() const;

    QCoro::Task<> onDateAssignment(DateBucket bucket, QStringList paths,
                                   std::optional<QDateTime> timestamp = std::nullopt);
    QCoro::Task<> onFileDateDrop(QString sourcePath, QString targetPath);
    QCoro::Task<> onBulkApplyExif();

private:
    DateBucketList *m_buckets;
    DateAssignmentFlow *m_assignment;
    FileDateCopyFlow *m_copy;
    BulkExifFlow *m_bulk;
};
