#pragma once

#include "models/ai_rename_status.h"
#include "models/ai_rename_suggestion.h"
#include "models/person_profile.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One record of the rename engine's stream. The first four members are given
// for every record; the others only for the statuses that carry them:
//   AiRenameProgress{i, name, AiRenameStatus::error, cost, .error = text}
struct AiRenameProgress
{
    int currentIndex = 0;
    QString fileName;
    AiRenameStatus status = AiRenameStatus::processing;
    double cost = 0;
    std::optional<AiRenameSuggestion> suggestion;         // completed, awaitingUserInput
    std::optional<QString> error;                         // error
    std::optional<QString> narrativeSummary;              // done
    std::optional<QString> imagePath;                     // awaitingUserInput
    std::optional<QString> peopleGuess;                   // awaitingUserInput
    std::optional<QList<PersonProfile>> discoveredPeople; // done
};

Q_DECLARE_METATYPE(AiRenameProgress)
