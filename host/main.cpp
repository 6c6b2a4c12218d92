#include "app/start_up.h"
#include "app/tarvik_app.h"
#include "host/desktop/desktop_services.h"
#include "host/desktop/file_dialog_folder_picker.h"
#include "host/host_channel.h"
#include "host/desktop/main_window.h"
#include "host/settings_preference_store.h"
#include "services/writes/journal_step_recorder.h"
#include "services/platform/native_channel.h"
#include "services/platform/platform_plugins.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvik"));

    // Every change to a user's file is recorded for undo, before it is made.
    JournalStepRecorder::instance().open(UndoJournal::defaultFolder());
    const QString settingsFile = SettingsPreferenceStore::defaultFileName();
    MainWindow window(settingsFile);

    // Plug-ins and channel are in place before any app code runs, so start-up may
    // use them from its first line on.
    auto store = std::make_shared<SettingsPreferenceStore>(settingsFile);
    PlatformPlugins::instance().registerFolderPicker(std::make_shared<FileDialogFolderPicker>());
    PlatformPlugins::instance().registerPreferenceStore(store);
    DesktopServices::install();
    HostChannel channel;
    NativeChannel::instance().install(&channel);

    QCoro::Task<TarvikApp *> started = startUp(&window);
    const int status = app.exec();

    // Settings written in the last moments still reach the disk.
    store->waitForPendingWrites();
    NativeChannel::instance().install(nullptr);
    return status;
}
