#pragma once

#include "services/operations/bulk_exif_date_service.h"

#include <QCoroTask>
#include <QObject>

namespace tarvik {

class HomeState;
class UserPrompts;

// "Use EXIF (N files)": every selected image gets its own capture date, without a
// confirmation; one notification with the counts, then a re-listing.
class BulkExifFlow : public QObject
{
    Q_OBJECT
public:
    BulkExifFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    QCoro::Task<> run();

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    BulkExifDateService m_bulk;
};

} // namespace tarvik
