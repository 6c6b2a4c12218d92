#pragma once

#include "services/operations/location_service.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

namespace tarvik {

class HomeState;
class UserPrompts;

// "Place from Track…" for the selected photos: the user picks track logs, the
// dialog previews where each photo goes (zone, camera offset, max gap, replace),
// and Apply writes every position as one undo step, keeping the modified times
// as the location flow does. One notification says what was done.
class GeotagFlow : public QObject
{
    Q_OBJECT
public:
    GeotagFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    QCoro::Task<> run(QStringList paths);

    // "Placed 5 photos from the track, 2 left alone", with the errors.
    static QString summaryText(int placed, int leftAlone, int errors, const QString &firstError);

Q_SIGNALS:
    void applied();

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    LocationService m_locations;
};

} // namespace tarvik
