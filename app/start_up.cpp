/*
 * Brings the program up in one coroutine: it loads the preferences, publishes them through the
 * notifiers, builds the application root and home screen, connects the menu actions, and shows the
 * window. The order matters, since TarvikApp reads the theme notifier in its constructor and the
 * home screen loads its folder only after everything that listens to it is connected. An
 * unreadable store does not stop the start; it leads to a warning at the end.
 */
#include "app/start_up.h"

#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/tarvik_app.h"
#include "screens/date_handlers.h"
#include "app/translations.h"
#include "screens/dialog_prompts.h"
#include "screens/file_actions.h"
#include "screens/folder_map_window.h"
#include "screens/home_screen.h"
#include "screens/home_state.h"
#include "screens/location_handlers.h"
#include "screens/undo_flow.h"
#include "services/platform/folder_picker.h"
#include "services/writes/journal_step_recorder.h"
#include "services/platform/platform_plugins.h"
#include "services/platform/preferences_service.h"

#include <QAction>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <stdexcept>

namespace tarvik {

QCoro::Task<TarvikApp *> startUp(QMainWindow *window, StartFolder start)
{
    installTranslations(QLocale::system());
    // The window may be destroyed while the coroutine waits for the preferences. The raw pointer
    // would then dangle, so the guard is checked before the window is used again, and the caller
    // gets nullptr.
    QPointer<QMainWindow> guard(window);
    bool storeReadable = true;
    // Named, not a temporary inside the co_await: GCC 12 mishandles some temporaries
    // that live across a suspension.
    std::shared_ptr<PreferenceStore> store = PlatformPlugins::instance().preferenceStore();
    try {
        co_await preferencesService().init(store);
    } catch (const std::runtime_error &) {
        storeReadable = false; // runs on the defaults; the user is told below
    }
    if (!guard)
        co_return nullptr;

    PreferencesService &prefs = preferencesService();
    // Set before TarvikApp exists, so its first applyTheme() already uses the stored choice. An
    // unknown name falls back to system; "Dark" with a capital counts as unknown because the match
    // is case-sensitive.
    themeNotifier().setValue(
        AppThemeModes::fromName(prefs.appTheme()).value_or(AppThemeMode::system));
    thumbnailScaleNotifier().setValue(prefs.thumbnailScale());

    auto *app = new TarvikApp(window);
    auto *home = new HomeScreen;
    if (std::shared_ptr<FolderPicker> picker = PlatformPlugins::instance().folderPicker()) {
        // The lambda holds its own shared_ptr, so the picker lives as long as the function that
        // uses it.
        home->state()->setFolderPicker([picker] { return picker->pickFolder(); });
    }
    // Connected before initState(), so that the first folder opened also reaches the notifier that
    // Show in File Manager reads.
    QObject::connect(home->state(), &HomeState::currentPathChanged, home, [](const QString &path) {
        currentPathNotifier().setValue(std::optional<QString>(path));
    });
    app->shell()->setHomeScreen(home);
    QObject::connect(home, &HomeScreen::settingsRequested, app->shell(), &AppShell::showSettings);
    // The selection is read when the action is triggered, not now. With `home` as the context, the
    // connection ends when the home screen is destroyed.
    QObject::connect(app->shell()->shiftDatesAction(), &QAction::triggered, home, [home] {
        home->dateHandlers()->onShiftDates(home->state()->selectedPaths());
    });
    const std::pair<QAction *, JpegRotation::Turn> rotations[] = {
        {app->shell()->rotateClockwiseAction(), JpegRotation::Turn::Right},
        {app->shell()->rotateCounterClockwiseAction(), JpegRotation::Turn::Left},
        {app->shell()->rotateHalfAction(), JpegRotation::Turn::Half},
    };
    for (const auto &[action, turn] : rotations) {
        QObject::connect(action, &QAction::triggered, home,
                         [home, turn] { home->fileActions()->rotateSelection(turn); });
    }
    QObject::connect(app->shell()->placeFromTrackAction(), &QAction::triggered, home, [home] {
        home->locationHandlers()->onPlaceFromTrack(home->state()->selectedPaths());
    });
    // The pointer lives inside the connected lambda and keeps its value between triggers, which is
    // why the lambda is mutable. The first trigger creates the window and later ones raise it; if
    // it has been deleted, the QPointer is null and a new one is made.
    QObject::connect(app->shell()->folderMapAction(), &QAction::triggered, home,
                     [home, window, map = QPointer<FolderMapWindow>()]() mutable {
                         if (!map)
                             map = new FolderMapWindow(*home->state(), home->mapTiles(), window);
                         map->show();
                         map->raise();
                     });
    app->shell()->bindUndo(new UndoFlow(*home->state(), *home->prompts(),
                                        JournalStepRecorder::instance().journal(), home));
    window->show();
    // Buckets and panel flags from the settings, then the folder asked for, else the
    // last folder, silently.
    home->initState(start.folder, start.selectedFile.value_or(QString()));

    if (!storeReadable) {
        auto *box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Tarvik"),
            QObject::tr("Tarvik could not read its settings, so it starts with the default "
                        "settings. Changes made in this session are not saved."),
            QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() does not block, so the coroutine goes on to return the app while the message is
        // still showing.
        box->open();
    }
    co_return app;
}

} // namespace tarvik
