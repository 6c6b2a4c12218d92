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
    // `workingFolder`. A path that does not exist is handed on as a folder, so the
    // window tells why it cannot be listed.
    static Request parse(const QStringList &arguments, const QString &workingFolder);
};

} // namespace tarvik
