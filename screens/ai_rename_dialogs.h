#pragma once

#include "models/ai_rename_apply_result.h"
#include "models/ai_rename_progress_result.h"
#include "models/ai_rename_setup_result.h"
#include "models/file_item.h"
#include "screens/user_prompts.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tarvik {

// The three dialogs of an AI run as the flow asks them. The home screen answers
// with its modal dialogs; a test answers with a fake, so the flow runs without
// widgets. Each gives nothing when the user closed it without a result.
class AiRenameDialogs
{
public:
    virtual ~AiRenameDialogs() = default;

    virtual QCoro::Task<std::optional<AiRenameSetupResult>> setup(int imageCount) = 0;
    virtual QCoro::Task<std::optional<AiRenameProgressResult>>
    progress(QList<FileItem> images, AiRenameSetupResult setup, QString apiKey) = 0;
    virtual QCoro::Task<std::optional<AiRenameApplyResult>> review(AiRenameProgressResult run) = 0;
    // How far applying has come; nothing when the batch is too small to show.
    virtual std::unique_ptr<BatchProgress> applyProgress(int files) = 0;
};

} // namespace tarvik
