#include "app/start_up.h"
#include "app/tarvik_app.h"
#include "host/command_line.h"
#include "host/desktop/desktop_services.h"
#include "host/desktop/file_dialog_folder_picker.h"
#include "host/host_channel.h"
#include "host/desktop/main_window.h"
#include "host/settings_preference_store.h"
#include "services/writes/journal_step_recorder.h"
#include "services/platform/native_channel.h"
#include "services/platform/platform_plugins.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace tarvik;

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int print(std::FILE *stream, const QString &text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));

    // --help, --version and mistakes are answered before the toolkit asks for a
    // display, leaving aside the toolkit's own options (-platform, -style).
    CommandLine::Request request = CommandLine::parse(
        CommandLine::withoutToolkitOptions(argumentsOf(argc, argv)), QDir::currentPath());
    if (request.action != CommandLine::Action::Run) {
        const QCoreApplication bare(argc, argv); // names the program in the usage line
        request = CommandLine::parse(
            CommandLine::withoutToolkitOptions(QCoreApplication::arguments()),
            QDir::currentPath());
        if (request.action == CommandLine::Action::Print)
            return print(stdout, request.output, 0);
        return print(stderr, request.output, CommandLine::kUsageError);
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvik"));
    request = CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath());
    if (request.action == CommandLine::Action::Fail)
        return print(stderr, request.output, CommandLine::kUsageError);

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

    const StartFolder start{request.folder, request.selectedFile};
    QCoro::Task<TarvikApp *> started = startUp(&window, start);
    const int status = app.exec();

    // Settings written in the last moments still reach the disk.
    store->waitForPendingWrites();
    NativeChannel::instance().install(nullptr);
    return status;
}
