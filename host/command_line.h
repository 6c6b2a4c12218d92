#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// The window program's arguments: `tarvik [FOLDER|FILE]`, --help and --version.
// Parsing needs no display, so --help and --version answer before the toolkit
// looks for one.
class CommandLine
{
public:
    enum class Action { Run, Print, Fail };

    struct Request
    {
        Action action = Action::Run;
        // Printed to standard output (Print) or standard error (Fail).
        QString output;
        // Absolute and clean; absent when no path was given.
        std::optional<QString> folder;
        // A file given on the command line: shown selected in its folder.
        std::optional<QString> selectedFile;
    };

    // `arguments` start with the program's name; relative paths are taken from
    // `workingFolder`. A path that does not exist is a mistake (Fail).
    static Request parse(const QStringList &arguments, const QString &workingFolder);

    // `arguments` without the toolkit's own options (-platform xcb, -style=Fusion,
    // -reverse, ...), which it takes out itself once it runs: what `parse` is given
    // before there is an application, so a mistake is told without a display.
    static QStringList withoutToolkitOptions(const QStringList &arguments);

    // The exit status of a usage error.
    static constexpr int kUsageError = 2;
};

} // namespace tarvik
