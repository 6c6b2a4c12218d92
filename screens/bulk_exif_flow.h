#pragma once

#include "screens/date_flow_host.h"
#include "services/bulk_exif_date_service.h"

#include <QCoroTask>
#include <QObject>

// "Use EXIF (N files)": every selected image gets its own capture date, without a
// confirmation; one notification with the counts, then a re-listing.
class BulkExifFlow : public QObject
{
    Q_OBJECT
public:
    explicit BulkExifFlow(DateFlowHost host, QObject *parent = nullptr);

    QCoro::Task<> run();


private:
    DateFlowHost m_host;
    BulkExifDateService m_bulk;
};
