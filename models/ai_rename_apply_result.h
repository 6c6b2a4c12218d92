#pragma once

#include "models/ai_rename_review_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvik {

// The rows the user accepted in the review, with their edited names.
struct AiRenameApplyResult
{
    QList<AiRenameReviewItem> acceptedItems; // in list order
    std::optional<QString> narrativeSummary;
};

} // namespace tarvik
