#pragma once

#include "services/operations/date_shift_service.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

namespace tarvik {

class HomeState;
class UserPrompts;

// "Shift Dates…" for the selected files: the dialog chooses the offset and
// zone over a preview, then every file that can be shifted is, as one undo
// step; one notification says what was done, and the shifted files stay
// selected after the re-listing.
class DateShiftFlow : public QObject
{
    Q_OBJECT
public:
    DateShiftFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    QCoro::Task<> run(QStringList paths);

    // "Shifted 3 files by +01:02:00", the files left alone and the errors.
    static QString summaryText(int shifted, qint64 seconds, int leftAlone, int errors,
                               const QString &firstError);

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    DateShiftService m_service;
};

} // namespace tarvik
