#include "cli/suggest_command.h"

#include "cli/cli_output.h"

QString SuggestCommand::summary() const
{
    return QStringLiteral(
        "Asks the AI engine for names for images (not available in this build).");
}

void SuggestCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The images."),
                                 QStringLiteral("file..."));
    for (const char *option : {"batch-size", "quality", "model", "context"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(option),
                                            QStringLiteral("Not available in this build."),
                                            QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("hyphenated"),
                                        QStringLiteral("Not available in this build.")));
}

QCoro::Task<int> SuggestCommand::execute(const QCommandLineParser &)
{
    CliOutput::error(QStringLiteral("suggest: not available: this build has no AI engine"));
    co_return usageError;
}
