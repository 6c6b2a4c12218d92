#pragma once

#include "models/ai_rename_suggestion.h"
#include "models/person_profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// What an AI run produced, as the progress dialog hands it to the review.
struct AiRenameProgressResult
{
    QList<AiRenameSuggestion> suggestions; // in the order the images completed
    std::optional<QString> narrativeSummary;
    double totalCost = 0; // US dollars
    QList<PersonProfile> discoveredPeople;
};

} // namespace tarvik
