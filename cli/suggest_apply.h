#pragma once

#include "models/ai_rename_suggestion.h"
#include "models/journal_step_handle.h"
#include "models/person_profile.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// What `suggest --apply` and `--remember-people` do with a finished run.
class SuggestApply
{
public:
    // Applies every suggestion as the review dialog's "Apply" would with all rows
    // accepted, and the narrative into each folder the photos came from; one line
    // per file. False when any file failed.
    // Every change is recorded for undo in `step`.
    static QCoro::Task<bool> applyAll(JournalStepHandle step,
                                      QList<AiRenameSuggestion> suggestions,
                                      std::optional<QString> narrative);
    // Adds the people the run met to the user's people memory.
    static QCoro::Task<bool> rememberPeople(QList<PersonProfile> discovered);
};

} // namespace tarvik
