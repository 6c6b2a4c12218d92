/*
 * Builds a review row from a suggestion, accepted from the start and with the suggested filename
 * as its editable text.
 */
#include "models/ai_rename_review_item.h"

#include "models/file_item.h"

namespace tarvik {

AiRenameReviewItem::AiRenameReviewItem(const AiRenameSuggestion &suggestion)
    : suggestion(suggestion), accepted(true), nameController(suggestion.filename),
      extension(FileItem::extensionOf(suggestion.originalName))
{
}

} // namespace tarvik
