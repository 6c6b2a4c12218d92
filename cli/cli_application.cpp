/*
 * Keeps a table of commands and runs the one whose name equals the first argument after the
 * program name. Requests for help or the version and a missing command are answered before the
 * table is searched. A match calls the prepare callback, then gets the remaining arguments, and
 * its return value becomes the exit status. The help listing walks the same table, so an entry
 * added there can be run and is listed at once.
 */
#include "cli/cli_application.h"

#include "cli/cli_output.h"
#include "cli/copy_dates_command.h"
#include "cli/date_command.h"
#include "cli/exif_dates_command.h"
#include "cli/geotag_command.h"
#include "cli/history_command.h"
#include "cli/info_command.h"
#include "cli/list_command.h"
#include "cli/module_command.h"
#include "cli/place_command.h"
#include "cli/rotate_command.h"
#include "cli/shift_command.h"
#include "cli/suggest_command.h"
#include "cli/title_command.h"
#include "cli/undo_command.h"

#include <QCoreApplication>

namespace tarvik {

CliApplication::CliApplication(std::function<void()> prepare)
    : m_prepare(std::move(prepare))
{
    // The order here is the order of the help listing. Lookup stops at the first equal name, so a
    // second entry with the same name would be listed but never run.
    m_commands.push_back(std::make_unique<ListCommand>());
    m_commands.push_back(std::make_unique<InfoCommand>());
    m_commands.push_back(std::make_unique<DateCommand>());
    m_commands.push_back(std::make_unique<CopyDatesCommand>());
    m_commands.push_back(std::make_unique<ExifDatesCommand>());
    m_commands.push_back(std::make_unique<ShiftCommand>());
    m_commands.push_back(std::make_unique<PlaceCommand>());
    m_commands.push_back(std::make_unique<GeotagCommand>());
    m_commands.push_back(std::make_unique<RotateCommand>());
    m_commands.push_back(std::make_unique<TitleCommand>());
    // The library and its entry point are plain strings, so the compiler cannot notice when either
    // is renamed elsewhere.
    m_commands.push_back(std::make_unique<ModuleCommand>(
        QStringLiteral("suggest"), SuggestCommand::headline(),
        QStringLiteral("libtarvik-cli-suggest.so"), "tarvikSuggestCommand"));
    m_commands.push_back(std::make_unique<HistoryCommand>());
    m_commands.push_back(std::make_unique<UndoCommand>(false));
    m_commands.push_back(std::make_unique<UndoCommand>(true));
}

int CliApplication::run(const QStringList &arguments)
{
    // value() gives an empty string when the index is out of range, so a start without arguments
    // reaches the isEmpty() branch below.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")
        || first == QLatin1String("help")) {
        printHelp();
        return CliCommand::succeeded;
    }
    if (first == QLatin1String("--version")) {
        CliOutput::line(QStringLiteral("tarvik-cli ") + QCoreApplication::applicationVersion());
        CliOutput::flush();
        return CliCommand::succeeded;
    }
    if (first.isEmpty()) {
        printHelp();
        return CliCommand::usageError;
    }
    for (const auto &command : m_commands) {
        if (command->name() != first)
            continue;
        // The constructor's default is an empty std::function, and calling one throws.
        if (m_prepare)
            m_prepare();
        // Drops the program name and the command name: "tarvik-cli list a b" passes on "a" and
        // "b".
        return command->run(arguments.mid(2));
    }
    CliOutput::error(QStringLiteral("unknown command \"%1\"\nTry 'tarvik-cli --help'.").arg(first));
    return CliCommand::usageError;
}

void CliApplication::printHelp() const
{
    CliOutput::line(QStringLiteral(
        "Usage: tarvik-cli COMMAND [options] [arguments]\n"
        "Tarvik's folder listing, dating and geotagging from a terminal, with the same\n"
        "services and settings as the window.\n\nCommands:"));
    // A width of -12 pads the name on the right so the summaries line up. Only the first line of a
    // summary is shown.
    for (const auto &command : m_commands)
        CliOutput::line(QStringLiteral("  %1%2")
                            .arg(command->name(), -12)
                            .arg(command->summary().section(QLatin1Char('\n'), 0, 0)));
    CliOutput::line(QStringLiteral(
        "\n'tarvik-cli COMMAND --help' describes a command, 'tarvik-cli --version' gives the\n"
        "version. Exit status: 0 when every file went through, 1 when any failed (the\n"
        "others are still done) or there was nothing to do, 2 for a usage error."));
    CliOutput::flush();
}

} // namespace tarvik
