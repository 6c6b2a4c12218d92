#pragma once

#include "models/ai_rename_suggestion.h"

#include <QString>

namespace tarvik {

// One row of the review dialog. Unlike the other records, the dialog edits
// `accepted` and the name text in place.
struct AiRenameReviewItem
{
    explicit AiRenameReviewItem(const AiRenameSuggestion &suggestion);

    AiRenameSuggestion suggestion;
    bool accepted = true;
    QString nameController; // the name that will be used; starts as the suggested filename
    QString extension;      // of originalName, lower case with its dot; empty when none
};

} // namespace tarvik
