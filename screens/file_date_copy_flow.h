#pragma once

#include "models/file_date_copy_plan.h"
#include "screens/date_flow_host.h"
#include "services/file_date_copy_service.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

// One file dropped onto another: the source's dates, shifted by the user's offset,
// copied onto the target after the "Copy File Dates" confirmation (when the
// settings ask for it); then a re-listing with the target selected.
class FileDateCopyFlow : public QObject
{
    Q_OBJECT
public:
    // Shows the plan and answers whether to apply.
    using Asker = std::function<QCoro::Task<bool>(FileDateCopyPlan plan)>;

    explicit FileDateCopyFlow(DateFlowHost host, QObject *parent = nullptr);

    void setAsker(Asker asker) { m_asker = std::move(asker); }

    QCoro::Task<> run(QString sourcePath, QString targetPath);


private:
    QCoro::Task<bool> confirm(FileDateCopyPlan plan);

    DateFlowHost m_host;
    Asker m_asker;
    FileDateCopyService m_copy;
};
