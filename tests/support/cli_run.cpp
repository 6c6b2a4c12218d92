/*
 * Runs a program to its end in a chosen folder and environment and collects its exit code and both
 * output streams. The environment is built in layers: the system's, then the two folders of this
 * run, then the caller's variables.
 */
#include "support/cli_run.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

CliRun CliRun::start(const QString &program, const QString &folder, const QString &configHome,
                     const QStringList &arguments, const QProcessEnvironment &environment,
                     int timeoutMs)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Each run starts with an empty cache (kept AI answers, model lists) unless
    // the test hands it one to share between runs.
    QTemporaryDir cache;
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    // Comes last so that the caller's values win over the folders set above.
    for (const QString &name : environment.keys()) {
        const QString value = environment.value(name);
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    CliRun run;
    // qWaitFor processes events while it polls. On a timeout the untouched result goes back: exit
    // code -1, no output.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
