/*
 * Turns the argument list into one decision: run, print a text or fail with a message. Toolkit
 * options can be taken out first, so that the parser does not reject them as unknown. Parsing then
 * asks in turn about help, version, mistakes in the arguments and the path, and the first that
 * applies decides the result. A path may come as a file URL; it is made absolute against the given
 * working folder and must exist on disk.
 */
#include "host/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarvik {

namespace {

// A file manager may hand over a URL rather than a path.
QString localPath(const QString &argument)
{
    if (!argument.startsWith(QLatin1String("file:")))
        return argument;
    const QUrl url(argument);
    const QString host = url.host();
    if (!url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost")))
        return {}; // a file on another machine
    return url.path(QUrl::FullyDecoded);
}

// The options QGuiApplication and QApplication take out of the arguments, those
// followed by a value first. Qt accepts them with one dash or two.
const QStringList &toolkitOptionsWithValue()
{
    static const QStringList options{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("title"),           QStringLiteral("name"),
        QStringLiteral("style"),           QStringLiteral("stylesheet")};
    return options;
}

const QStringList &toolkitFlags()
{
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync"), QStringLiteral("testability")};
    return flags;
}

} // namespace

QStringList CommandLine::withoutToolkitOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The program's name is kept whatever it looks like, and a lone "-" counts as a plain
        // argument, not an option.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            kept.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            // The "--" itself is kept too, so the parser also stops looking for options there and
            // a folder named "-style" can still be opened.
            kept.append(arguments.mid(i)); // paths from here on
            break;
        }
        // "--style=Fusion" gives bare "style=Fusion" and name "style". Flags are matched against
        // the whole of bare, so "-reverse=1" is not taken for a flag and stays for the parser to
        // judge.
        const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = bare.section(QLatin1Char('='), 0, 0);
        if (bare.startsWith(QLatin1String("qmljsdebugger=")) || toolkitFlags().contains(bare))
            continue;
        if (toolkitOptionsWithValue().contains(name)) {
            // "-platform xcb" drops two entries, "-platform=xcb" only one. If the option comes
            // last, the extra step just ends the loop.
            if (!bare.contains(QLatin1Char('=')))
                ++i; // its value
            continue;
        }
        kept.append(argument);
    }
    return kept;
}

CommandLine::Request CommandLine::parse(const QStringList &arguments,
                                        const QString &workingFolder)
{
    // The command line stays English whatever the desktop's language.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Puts order into folders of photos and documents."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FOLDER|FILE"),
        QStringLiteral("The folder to open; a file opens its folder with the file selected."),
        QStringLiteral("[FOLDER|FILE]"));

    Request request;
    // parse() reports a mistake through its result, whereas process() would print and exit by
    // itself. The result is looked at only after help and version, so "--help --bogus" still
    // prints the help.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.action = Action::Print;
        request.output = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.action = Action::Print;
        request.output = QCoreApplication::applicationName() + QLatin1Char(' ')
                         + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return request;
    }
    const QStringList paths = parser.positionalArguments();
    if (!parsed || paths.size() > 1) {
        request.action = Action::Fail;
        const QString why = parsed ? QStringLiteral("Give one folder or file.")
                                   : parser.errorText();
        request.output = why + QStringLiteral("\nTry '--help' for more information.\n");
        return request;
    }
    // No path is not a mistake: the request keeps its default action Run and has no folder.
    if (paths.isEmpty())
        return request;

    const QString path = localPath(paths.constFirst());
    // An empty argument is refused here as well as a URL of another machine.
    if (path.isEmpty()) {
        request.action = Action::Fail;
        request.output =
            QStringLiteral("Not a local folder or file: %1\n").arg(paths.constFirst());
        return request;
    }
    // An absolute path ignores the working folder. From /home/a, the file "../b/x.jpg" gives the
    // folder /home/b and the selected file /home/b/x.jpg; cleanPath works on the text alone and
    // does not resolve symbolic links.
    const QFileInfo info(QDir(workingFolder), path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (!info.exists()) {
        request.action = Action::Fail;
        request.output = QStringLiteral("No such folder or file: %1\n").arg(paths.constFirst());
        return request;
    }
    if (!info.isDir()) {
        request.folder = QDir::cleanPath(info.absolutePath());
        request.selectedFile = absolute;
    } else {
        request.folder = absolute;
    }
    return request;
}

} // namespace tarvik
