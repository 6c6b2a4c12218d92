#include "cli/module_command.h"

#include "cli/cli_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace tarvik {

namespace {

// Beside the program when it runs from its build folder, else where the
// installation put it, found from the program's own folder so that the
// installation may move (a package installs under /usr, a build under /usr/local).
QStringList candidates(const QString &module)
{
    const QDir programs(QCoreApplication::applicationDirPath());
    return {programs.filePath(module),
            QDir::cleanPath(programs.filePath(QStringLiteral(TARVIK_MODULE_DIR "/") + module))};
}

} // namespace

ModuleCommand::ModuleCommand(QString name, QString headline, QString module, const char *entry)
    : m_name(std::move(name)),
      m_headline(std::move(headline)),
      m_module(std::move(module)),
      m_entry(entry)
{
}

int ModuleCommand::run(const QStringList &arguments)
{
    using Make = CliCommand *(*)();
    // Kept loaded to the end of the run: the command's code and whatever it
    // leaves behind (threads, the host's desktop calls) live in it.
    static QLibrary library;
    QString problem;
    for (const QString &path : candidates(m_module)) {
        if (!QFileInfo::exists(path))
            continue;
        library.setFileName(path);
        if (library.load())
            break;
        problem = library.errorString();
    }
    const auto make = library.isLoaded() ? reinterpret_cast<Make>(library.resolve(m_entry))
                                         : nullptr;
    if (!make) {
        CliOutput::error(QStringLiteral("%1: the command's library %2 could not be loaded%3")
                             .arg(m_name, m_module,
                                  problem.isEmpty() ? QString() : QStringLiteral(": ") + problem));
        return someFailed;
    }
    const std::unique_ptr<CliCommand> command(make());
    return command->run(arguments);
}

QCoro::Task<int> ModuleCommand::execute(const QCommandLineParser &)
{
    co_return usageError;
}

} // namespace tarvik
