#include "models/ai_rename_review_item.h"

#include "models/file_item.h"

AiRenameReviewItem::AiRenameReviewItem(const AiRenameSuggestion &suggestion)
    : suggestion(suggestion), accepted(true), nameController(suggestion.filename),
      extension(FileItem::extensionOf(suggestion.originalName))
{
}
