#include "screens/ai_rename_flow.h"

#include "screens/ai_rename_dialogs.h"
#include "screens/date_assignment_flow.h"
#include "screens/change_slot.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/ai/api_key_service.h"
#include "services/writes/journal_step_scope.h"
#include "services/platform/preferences_service.h"

#include <QPointer>

#include <memory>

namespace tarvik {

namespace {

QCoro::Task<AiRenameApplyOutcome> applyWithApplier(JournalStepHandle step,
                                                   QList<AiRenameReviewItem> items,
                                                   AiRenameApplyOptions options,
                                                   AiRenameApplier::Progress progress)
{
    AiRenameApplier applier; // lives as long as the work it does
    QCoro::Task<AiRenameApplyOutcome> applying =
        applier.apply(step, std::move(items), options, std::move(progress));
    co_return co_await applying;
}

} // namespace

AiRenameFlow::AiRenameFlow(HomeState &state, UserPrompts &prompts, AiRenameDialogs &dialogs,
                           PreferencesService &preferences, ApiKeyService &keys,
                           QObject *parent)
    : QObject(parent),
      m_state(state),
      m_prompts(prompts),
      m_dialogs(dialogs),
      m_preferences(preferences),
      m_keys(keys),
      m_apply(&applyWithApplier),
      m_saveNarrative(&AiRenameApplier::saveNarrative)
{
}

void AiRenameFlow::setApplier(ApplyFn apply, SaveNarrativeFn saveNarrative)
{
    m_apply = std::move(apply);
    m_saveNarrative = std::move(saveNarrative);
}

// Every await may outlive the screen: `self` says whether it is still there.
QCoro::Task<> AiRenameFlow::onAiRename()
{
    QPointer<AiRenameFlow> self(this);
    const QList<FileItem> images = m_state.selectedImageFiles();
    if (images.isEmpty())
        co_return;
    // Said before any photo is sent: names for a read-only disk could never be applied.
    if (const QString refusal = m_state.changeSlot().refusal(); !refusal.isEmpty()) {
        m_prompts.notify(refusal, UserPrompts::Notice::FailureNoClose);
        co_return;
    }
    // The narrative belongs to the folder of the photos, wherever the window is
    // by the time the names are applied.
    const std::optional<QString> folder = m_state.currentPath();

    QCoro::Task<std::optional<AiRenameSetupResult>> settingUp =
        m_dialogs.setup(int(images.size()));
    const std::optional<AiRenameSetupResult> setup = co_await settingUp;
    if (!self || !setup)
        co_return;

    // The user's own server may go without a key; the hosted service may not.
    const bool server = m_preferences.aiProvider() == QLatin1String("openai-compatible");
    QCoro::Task<std::optional<QString>> reading =
        server ? compatibleServerKeyService().getApiKey() : m_keys.getApiKey();
    std::optional<QString> key = co_await reading;
    if (server && !key)
        key = QString();
    if (!self || !key || (!server && key->isEmpty()))
        co_return;

    QCoro::Task<std::optional<AiRenameProgressResult>> running =
        m_dialogs.progress(images, *setup, *key);
    const std::optional<AiRenameProgressResult> run = co_await running;
    if (!self || !run || run->suggestions.isEmpty())
        co_return;

    QCoro::Task<std::optional<AiRenameApplyResult>> reviewing = m_dialogs.review(*run);
    const std::optional<AiRenameApplyResult> accepted = co_await reviewing;
    if (!self || !accepted || accepted->acceptedItems.isEmpty())
        co_return;

    // Accepted names are not thrown away because another change runs: they wait.
    QCoro::Task<ChangeSlot::ClaimHandle> waiting =
        m_state.changeSlot().claimInTurn(tr("Apply AI Names"));
    const ChangeSlot::ClaimHandle claim = co_await waiting;
    if (!self || !claim)
        co_return;

    AiRenameApplyOptions options;
    options.prependDate = m_preferences.prependDate();
    options.writeTitleCaption = m_preferences.writeExifTitleCaption();
    // Shared with the applier's callback, which may report after the screen is gone.
    std::shared_ptr<BatchProgress> progress =
        m_dialogs.applyProgress(int(accepted->acceptedItems.size()));
    AiRenameApplier::Progress report;
    if (progress)
        report = [progress](int done, int) { progress->setDone(done); };
    AiRenameApplyOutcome outcome;
    {
        // The whole run, its narrative too, is one step to undo.
        const JournalStepScope step(JournalStepScope::filesName(
            QStringLiteral("Apply AI Names to"), int(accepted->acceptedItems.size())));
        // The task holds the callback, and with it the progress window, until it goes.
        QCoro::Task<AiRenameApplyOutcome> applying =
            m_apply(step.handle(), accepted->acceptedItems, options, std::move(report));
        outcome = co_await applying;
        if (self && accepted->narrativeSummary && folder)
            // A failure goes unsaid.
            m_saveNarrative(step.handle(), *folder, *accepted->narrativeSummary);
    }
    progress.reset();
    if (!self)
        co_return;
    if (!outcome.errors.isEmpty())
        m_prompts.notify(DateAssignmentFlow::failureText(int(outcome.errors.size()),
                                                         outcome.errors.first()),
                         UserPrompts::Notice::BatchSummary);
    if (folder) {
        QCoro::Task<> relisting = m_state.relist(outcome.handledPaths);
        co_await relisting;
    }
}

} // namespace tarvik
