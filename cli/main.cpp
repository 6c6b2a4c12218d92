#include "cli/cli_application.h"
#include "cli/cli_interrupt.h"
#include "host/host_channel.h"
#include "services/writes/journal_step_recorder.h"
#include "services/platform/native_channel.h"

#include <QCoreApplication>

#include <optional>

using namespace tarvik;

int main(int argc, char *argv[])
{
    // No window system: the command line needs the event loop and the host's
    // worker thread, nothing more.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVIK_VERSION));

    std::optional<HostChannel> channel;
    const auto prepare = [&channel] {
        // Every change to a user's file is recorded for undo, before it is made.
        JournalStepRecorder::instance().open(UndoJournal::defaultFolder());
        CliInterrupt::install();
        NativeChannel::instance().install(&channel.emplace());
    };
    const int status = CliApplication(prepare).run(QCoreApplication::arguments());
    NativeChannel::instance().install(nullptr);
    return status;
}
