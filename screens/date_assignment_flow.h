#pragma once

#include "models/date_bucket.h"
#include "models/date_sync_preview.h"
#include "screens/date_flow_host.h"
#include "services/date_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

// A date bucket applied to files: previews, the "Apply Date" confirmation, then
// one file after the other through the date service; one notification for the
// failures, a re-listing and the renamed files selected.
class DateAssignmentFlow : public QObject
{
    Q_OBJECT
public:
    // Shows the previews and answers whether to apply.
    using Asker = std::function<QCoro::Task<bool>(QList<DateSyncPreview> previews)>;

    explicit DateAssignmentFlow(DateFlowHost host, QObject *parent = nullptr);

    void setAsker(Asker asker) { m_asker = std::move(asker); }

    // `paths` are full paths of listed entries; without `timestamp` each file gets
    // the bucket's default date-time.
    QCoro::Task<> run(DateBucket bucket, QStringList paths,
                      std::optional<QDateTime> timestamp = std::nullopt);

    // "2 errors: first message"
    static QString failureText(int failures, const QString &firstMessage);

private:
    QCoro::Task<bool> confirm(QList<DateSyncPreview> previews);

    DateFlowHost m_host;
    Asker m_asker;
    DateService m_dates;
};
