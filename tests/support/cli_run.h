#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the built tarvik-cli, as the end-to-end tests start it: in a folder
// of their files, with preferences of its own (XDG_CONFIG_HOME), waiting without
// blocking this process's event loop so that loopback servers can answer.
class CliRun
{
public:
    int exitCode = -1; // -1: it did not finish in time; -2: it crashed
    QByteArray out;
    QByteArray err;

    // `environment` holds variables to set (an empty value removes the variable);
    // without XDG_CACHE_HOME among them the run gets an empty cache folder.
    static CliRun start(const QString &program, const QString &folder,
                        const QString &configHome, const QStringList &arguments,
                        const QProcessEnvironment &environment = {}, int timeoutMs = 60000);
};
