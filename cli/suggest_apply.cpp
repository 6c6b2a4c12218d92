/*
 * Carries out what a finished suggestion run left to do: renaming the images, saving the narrative
 * and remembering people. applyAll() hands the suggestions to AiRenameApplier one by one, collects
 * the folders they came from and then writes the narrative into each. An error is printed and
 * lowers the result without stopping the rest, whereas an interrupt ends the work at once.
 * rememberPeople() is independent of it and works on a PreferencesService of its own.
 */
#include "cli/suggest_apply.h"

#include "cli/cli_interrupt.h"
#include "cli/cli_output.h"
#include "cli/one_run_preference_store.h"
#include "services/ai/ai_rename_applier.h"
#include "services/ai/people_memory.h"
#include "services/platform/preferences_service.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

QCoro::Task<bool> SuggestApply::applyAll(JournalStepHandle step,
                                         QList<AiRenameSuggestion> suggestions,
                                         std::optional<QString> narrative)
{
    const PreferencesService &settings = preferencesService();
    AiRenameApplyOptions options;
    options.prependDate = settings.prependDate();
    options.writeTitleCaption = settings.writeExifTitleCaption();
    AiRenameApplier applier;
    const CliInterrupt::Batch batch;
    bool allApplied = true;
    QStringList folders;
    for (const AiRenameSuggestion &suggestion : suggestions) {
        // Asked between items, so a rename that has begun is finished first. Returning here also
        // skips the narrative, and files already renamed stay renamed.
        if (CliInterrupt::requested()) {
            CliOutput::error(QStringLiteral("interrupted; the remaining files were left alone"));
            co_return false;
        }
        // One item at a time, so that each line names its file.
        QCoro::Task<AiRenameApplyOutcome> applying =
            applier.apply(step, {AiRenameReviewItem(suggestion)}, options);
        const AiRenameApplyOutcome outcome = co_await applying;
        for (const QString &error : outcome.errors) {
            // Some errors already begin with "name:", so the prefix is added only where it is
            // lacking; otherwise the line would name the file twice.
            CliOutput::error(error.startsWith(suggestion.originalName + QLatin1Char(':'))
                                 ? error
                                 : suggestion.originalName + QStringLiteral(": ") + error);
            allApplied = false;
        }
        for (const QString &path : outcome.handledPaths)
            CliOutput::line(suggestion.originalName + QStringLiteral(" -> ")
                            + QFileInfo(path).fileName());
        // Taken from the original path, and noted even when the item failed, so its folder still
        // gets the narrative. Ten photos from two folders give two entries.
        const QString folder = QFileInfo(suggestion.originalPath).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    // The narrative tells the whole set's story; each folder the set came from keeps it.
    if (narrative) {
        for (const QString &folder : folders) {
            const AtomicFile::Result saved = AiRenameApplier::writeNarrative(step, folder,
                                                                             *narrative);
            // A folder that can't be written to does not keep the others from getting their copy.
            if (!saved.ok) {
                CliOutput::error(QStringLiteral("%1: the narrative was not saved: %2")
                                     .arg(QDir(folder).filePath(
                                              QStringLiteral("_AI_Photo_Narrative.md")),
                                          saved.error));
                allApplied = false;
            }
        }
    }
    co_return allApplied;
}

// This run's preferences are never written back, so the memory is merged into
// the user's own store directly.
QCoro::Task<bool> SuggestApply::rememberPeople(QList<PersonProfile> discovered)
{
    const std::shared_ptr<PreferenceStore> store = OneRunPreferenceStore::userStore();
    if (!store) {
        CliOutput::error(QStringLiteral("suggest: the people could not be remembered: "
                                        "no settings store on this system"));
        co_return false;
    }
    // A local service loaded from the user's store, separate from the shared preferencesService()
    // that holds this run's settings. It has to be loaded before PeopleMemory merges into it.
    PreferencesService stored;
    QCoro::Task<> loading = stored.init(store);
    co_await loading;
    PeopleMemory(stored).remember(discovered);
    co_return true;
}

} // namespace tarvik
