#pragma once

#include "models/file_date_copy_plan.h"
#include "services/operations/file_date_copy_service.h"

#include <QCoroTask>
#include <QObject>

namespace tarvik {

class HomeState;
class UserPrompts;

// One file dropped onto another: the source's dates, shifted by the user's offset,
// copied onto the target after the "Copy File Dates" confirmation (when the
// settings ask for it); then a re-listing with the target selected.
class FileDateCopyFlow : public QObject
{
    Q_OBJECT
public:
    FileDateCopyFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    QCoro::Task<> run(QString sourcePath, QString targetPath);

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    FileDateCopyService m_copy;
};

} // namespace tarvik
