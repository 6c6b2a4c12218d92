/*
 * Runs the dialogs of an AI rename as coroutines, each giving the user's answer or nothing. Every
 * one follows the same path: build the state and its dialog, open it, announce it with
 * dialogOpened, wait, read the state, then delete the dialog. The setup's result is the input of
 * progress(), and that run's result the input of review(); the caller chains them. The two image
 * loaders belong to this object and are shared by the dialogs, which ask for pictures through
 * callbacks.
 */
#include "screens/ai_rename_window_dialogs.h"

#include "screens/ai_rename_progress_state.h"
#include "screens/batch_progress_window.h"
#include "screens/ai_rename_review_state.h"
#include "screens/ai_rename_setup_state.h"
#include "services/ai/ai_rename_service.h"
#include "services/ai/ai_result_cache.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/openai_compatible_service.h"
#include "services/images/photo_loader.h"
#include "services/platform/preferences_service.h"
#include "services/images/thumbnail_loader.h"
#include "views/ai_rename_progress_dialog.h"
#include "views/ai_rename_review_dialog.h"
#include "views/ai_rename_setup_dialog.h"
#include "views/dialog_answer.h"

#include <QFileInfo>

namespace tarvik {

namespace {

// Thumbnails are keyed by size and modification time: the row needs them.
FileItem fileAt(const QString &path)
{
    const QFileInfo info(path);
    return FileItem(path, info.fileName(), info.size(), info.birthTime(), info.lastModified(),
                    false);
}

} // namespace

AiRenameWindowDialogs::AiRenameWindowDialogs(QWidget *dialogParent,
                                             PreferencesService &preferences,
                                             ApiKeyService &keys, QObject *parent)
    : QObject(parent),
      m_dialogParent(dialogParent),
      m_preferences(preferences),
      m_keys(keys),
      m_thumbnails(new ThumbnailLoader(this)),
      m_photos(new PhotoLoader(QSize(1600, 1600), this))
{
}

// Each dialog is deleted here once read; if the window goes first, it takes the
// dialog with it and the answer is nothing. `this` goes before the dialogs do.
QCoro::Task<std::optional<AiRenameSetupResult>> AiRenameWindowDialogs::setup(int imageCount)
{
    QPointer<AiRenameSetupDialog> dialog = new AiRenameSetupDialog(
        new AiRenameSetupState(imageCount, m_preferences, m_keys), m_dialogParent);
    QCoro::Task<bool> asking = DialogAnswer::ask(dialog); // opens it
    // Sent between opening and waiting, so that a listener gets the dialog while it is still
    // unanswered.
    Q_EMIT dialogOpened(dialog);
    const bool accepted = co_await asking;
    if (!dialog)
        co_return std::nullopt;
    std::optional<AiRenameSetupResult> result;
    // start() writes the preferences, so it is called only for an accepted dialog; a cancelled one
    // stores nothing.
    if (accepted)
        result = dialog->state()->start();
    // Read before the delete, because the state is reached through the dialog. The settings open
    // only afterwards, when the setup dialog is gone.
    const bool openSettings = dialog->state()->settingsRequested();
    delete dialog;
    if (openSettings && m_openSettings)
        m_openSettings();
    co_return result;
}

QCoro::Task<std::optional<AiRenameProgressResult>>
AiRenameWindowDialogs::progress(QList<FileItem> images, AiRenameSetupResult setup,
                                QString apiKey)
{
    // The provider comes from the preferences as they are now, not from `setup`, and is tested
    // against the same value as in AiRenameSetupState. `apiKey` is passed on in both cases.
    std::shared_ptr<AiProvider> provider;
    if (m_preferences.aiProvider() == QLatin1String("openai-compatible"))
        provider = std::make_shared<OpenAiCompatibleService>(
            QUrl(m_preferences.aiServerUrl().trimmed()), apiKey);
    else
        provider = std::make_shared<AnthropicService>(apiKey);
    // Created without a parent because AiRenameProgressState takes ownership of it below.
    auto *service = new AiRenameService(provider);
    // The cache is attached on every run; "analyse again" only turns the second argument to false.
    service->setResultCache(std::make_shared<AiResultCache>(), !setup.analyseAgain);
    service->setBudget(setup.budget);
    QPointer<AiRenameProgressDialog> dialog = new AiRenameProgressDialog(
        new AiRenameProgressState(images, setup, service, m_preferences), m_dialogParent);
    ThumbnailLoader *thumbnails = m_thumbnails;
    // The callback keeps its own copy of the images, since it is called while this coroutine is
    // suspended. The loader wants a whole FileItem, so the path is looked up in that list; an
    // unknown path gives a null image.
    dialog->setThumbnailSource([thumbnails, images](const QString &path) {
        for (const FileItem &item : images)
            if (item.path() == path)
                return thumbnails->thumbnail(item, 120);
        return QImage();
    });
    PhotoLoader *photos = m_photos;
    dialog->setPhotoSource([photos](const QString &path) { return photos->photo(path); });
    // The dialog is the receiver, so deleting it also ends these connections, while the loaders
    // live on for the next dialog.
    connect(m_thumbnails, &ThumbnailLoader::thumbnailReady, dialog,
            &AiRenameProgressDialog::imageReady);
    connect(m_photos, &PhotoLoader::photoReady, dialog, &AiRenameProgressDialog::imageReady);
    QCoro::Task<bool> asking = DialogAnswer::ask(dialog); // opens it
    Q_EMIT dialogOpened(dialog);
    const bool accepted = co_await asking;
    if (!dialog)
        co_return std::nullopt;
    std::optional<AiRenameProgressResult> result;
    if (accepted)
        result = dialog->state()->result();
    delete dialog;
    co_return result;
}

QCoro::Task<std::optional<AiRenameApplyResult>>
AiRenameWindowDialogs::review(AiRenameProgressResult run)
{
    QPointer<AiRenameReviewDialog> dialog =
        new AiRenameReviewDialog(new AiRenameReviewState(run, m_preferences),
                                 int(m_preferences.thumbnailScale()), m_dialogParent);
    ThumbnailLoader *thumbnails = m_thumbnails;
    // Here only a path is at hand, so each request reads the file's details from disk again;
    // progress() has the items already.
    dialog->setThumbnailSource([thumbnails](const QString &path, int side) {
        return thumbnails->thumbnail(fileAt(path), side);
    });
    connect(m_thumbnails, &ThumbnailLoader::thumbnailReady, dialog,
            &AiRenameReviewDialog::imageReady);
    QCoro::Task<bool> asking = DialogAnswer::ask(dialog); // opens it
    Q_EMIT dialogOpened(dialog);
    const bool accepted = co_await asking;
    if (!dialog)
        co_return std::nullopt;
    std::optional<AiRenameApplyResult> result;
    // Must come before the delete, as the state goes with the dialog. apply() may also store the
    // people found, which therefore happens only on acceptance.
    if (accepted)
        result = dialog->state()->apply();
    delete dialog;
    co_return result;
}

std::unique_ptr<BatchProgress> AiRenameWindowDialogs::applyProgress(int files)
{
    return BatchProgressWindow::open(tr("Renaming %1 files with their AI names…").arg(files),
                                     files, m_dialogParent);
}

} // namespace tarvik
