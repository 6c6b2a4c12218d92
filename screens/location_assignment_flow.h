#pragma once

#include "models/location_bucket.h"
#include "services/operations/location_service.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

namespace tarvik {

class HomeState;
class UserPrompts;

// A location bucket applied to files: previews of which already carry a position,
// the "Apply Location" confirmation, then one file after the other through the
// location service; one notification for the failures. Files keep their names, so
// nothing is re-listed: the previews reload instead.
class LocationAssignmentFlow : public QObject
{
    Q_OBJECT
public:
    LocationAssignmentFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    // `paths` are full paths of listed entries; folders among them are left out.
    QCoro::Task<> run(LocationBucket bucket, QStringList paths);

Q_SIGNALS:
    // Positions were written (or tried): what was read of the files is stale.
    void applied();

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    LocationService m_locations;
};

} // namespace tarvik
