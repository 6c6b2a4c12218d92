#pragma once

#include "models/ai_rename_status.h"
#include "models/ai_rename_suggestion.h"
#include "models/person_profile.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tarvik {

// One record of the rename engine's stream. The first four members are given
// for every record; the others only for the statuses that carry them.
struct AiRenameProgress
{
    AiRenameProgress() = default;
    AiRenameProgress(int currentIndex, QString fileName, AiRenameStatus status, double cost)
        : currentIndex(currentIndex), fileName(std::move(fileName)), status(status), cost(cost)
    {
    }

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
    std::optional<QString> stopNotice;                    // done: why the run ended early
    bool fromCache = false; // processing, completed: the kept answer, no image sent
};

} // namespace tarvik

Q_DECLARE_METATYPE(tarvik::AiRenameProgress)
