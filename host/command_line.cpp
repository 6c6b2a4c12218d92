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

} // namespace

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
    if (paths.isEmpty())
        return request;

    const QString path = localPath(paths.constFirst());
    if (path.isEmpty()) {
        request.action = Action::Fail;
        request.output =
            QStringLiteral("Not a local folder or file: %1\n").arg(paths.constFirst());
        return request;
    }
    const QFileInfo info(QDir(workingFolder), path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (info.exists() && !info.isDir()) {
        request.folder = QDir::cleanPath(info.absolutePath());
        request.selectedFile = absolute;
    } else {
        request.folder = absolute;
    }
    return request;
}

} // namespace tarvik
