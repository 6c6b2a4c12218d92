/*
 * Runs the secret-tool command to look up or clear the one item named by kItem, so both functions
 * act on the same entry.
 */
#include "support/secret_tool.h"

#include <QProcess>

namespace {

// QtKeychain's Secret Service schema names the service "server" and the account "user".
const QStringList kItem{QStringLiteral("server"), QStringLiteral("Tarvik"),
                        QStringLiteral("user"), QStringLiteral("anthropic_api_key")};

} // namespace

namespace SecretTool {

std::optional<QString> lookupApiKey()
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + kItem);
    // A program that cannot start, one that runs past ten seconds and a non-zero exit all count as
    // no key, and so does empty output below.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    const QString key = QString::fromUtf8(process.readAllStandardOutput());
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

bool clearApiKey()
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("clear")} + kItem);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

} // namespace SecretTool
