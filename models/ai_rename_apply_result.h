#pragma once

#include "models/ai_rename_review_item.h"

#include <QList>
#include <QString>

#include <optional>

// What the review dialog hands to the rename flow.
struct AiRenameApplyResult
{
    QList<AiRenameReviewItem> acceptedItems; // accepted rows, in list order
    std::optional<QString> narrativeSummary;
};
