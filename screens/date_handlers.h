#pragma once

#include "models/date_bucket.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

namespace tarvik {

class BulkExifFlow;
class DateAssignmentFlow;
class DateBucketList;
class DateShiftFlow;
class FileDateCopyFlow;
class HomeState;
class UserPrompts;

// The home screen's share of dates in one place: the edits of the state's bucket
// list and the three flows that write dates into files. The screen forwards the
// date panel's and the file list's events here.
class DateHandlers : public QObject
{
    Q_OBJECT
public:
    DateHandlers(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    DateBucketList *bucketList() const;
    DateAssignmentFlow *assignmentFlow() const { return m_assignment; }
    FileDateCopyFlow *fileDateCopyFlow() const { return m_copy; }
    BulkExifFlow *bulkExifFlow() const { return m_bulk; }
    DateShiftFlow *shiftFlow() const { return m_shift; }

    void addBucket(const DateBucket &bucket);
    void removeBucket(const DateBucket &bucket);
    void toggleBucketSortDirection();
    void toggleBucketsVisible();
    QList<DateBucket> sortedBuckets() const;

    QCoro::Task<> onDateAssignment(DateBucket bucket, QStringList paths,
                                   std::optional<QDateTime> timestamp = std::nullopt);
    QCoro::Task<> onFileDateDrop(QString sourcePath, QString targetPath);
    QCoro::Task<> onBulkApplyExif();
    // "Shift Dates…" for the given files (the selection, or the row clicked).
    QCoro::Task<> onShiftDates(QStringList paths);

private:
    HomeState &m_state;
    DateAssignmentFlow *m_assignment;
    FileDateCopyFlow *m_copy;
    BulkExifFlow *m_bulk;
    DateShiftFlow *m_shift;
};

} // namespace tarvik
