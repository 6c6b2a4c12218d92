#pragma once

#include "screens/ai_rename_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;

namespace tarvik {

class ApiKeyService;
class PhotoLoader;
class PreferencesService;
class ThumbnailLoader;

// The home screen's answer to the AI flow: the three modal dialogs over the
// screen's window, fed with thumbnails and photos decoded off the UI thread, and
// a progress window while many files are applied.
class AiRenameWindowDialogs : public QObject, public AiRenameDialogs
{
    Q_OBJECT
public:
    AiRenameWindowDialogs(QWidget *dialogParent, PreferencesService &preferences,
                          ApiKeyService &keys, QObject *parent = nullptr);

    // What "Open Settings" of the no-key view opens once the dialog has closed.
    void setSettingsOpener(std::function<void()> opener) { m_openSettings = std::move(opener); }

    QCoro::Task<std::optional<AiRenameSetupResult>> setup(int imageCount) override;
    QCoro::Task<std::optional<AiRenameProgressResult>>
    progress(QList<FileItem> images, AiRenameSetupResult setup, QString apiKey) override;
    QCoro::Task<std::optional<AiRenameApplyResult>> review(AiRenameProgressResult run) override;
    std::unique_ptr<BatchProgress> applyProgress(int files) override;

Q_SIGNALS:
    // A dialog of the run is open; tests drive it from here.
    void dialogOpened(QDialog *dialog);

private:
    QPointer<QWidget> m_dialogParent;
    PreferencesService &m_preferences;
    ApiKeyService &m_keys;
    std::function<void()> m_openSettings;
    ThumbnailLoader *m_thumbnails;
    PhotoLoader *m_photos;
};

} // namespace tarvik
