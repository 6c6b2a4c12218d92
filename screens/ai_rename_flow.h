#pragma once

#include "models/ai_rename_apply_outcome.h"
#include "models/ai_rename_review_item.h"
#include "services/ai/ai_rename_applier.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace tarvik {

class AiRenameDialogs;
class ApiKeyService;
class HomeState;
class PreferencesService;
class UserPrompts;

// An AI run from the selected images to renamed files: setup, progress and review,
// then the accepted suggestions applied one after the other, the narrative saved
// beside them, one notification for the failures, a re-listing and the handled
// files selected.
class AiRenameFlow : public QObject
{
    Q_OBJECT
public:
    // Both are given the run's undo step.
    using ApplyFn = std::function<QCoro::Task<AiRenameApplyOutcome>(
        JournalStepHandle, QList<AiRenameReviewItem>, AiRenameApplyOptions,
        AiRenameApplier::Progress)>;
    using SaveNarrativeFn = std::function<bool(const JournalStepHandle &step,
                                               const QString &folder, const QString &text)>;

    AiRenameFlow(HomeState &state, UserPrompts &prompts, AiRenameDialogs &dialogs,
                 PreferencesService &preferences, ApiKeyService &keys,
                 QObject *parent = nullptr);

    // Tests put their own applier in place of the real one.
    void setApplier(ApplyFn apply, SaveNarrativeFn saveNarrative);

    QCoro::Task<> onAiRename();

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    AiRenameDialogs &m_dialogs;
    PreferencesService &m_preferences;
    ApiKeyService &m_keys;
    ApplyFn m_apply;
    SaveNarrativeFn m_saveNarrative;
};

} // namespace tarvik
