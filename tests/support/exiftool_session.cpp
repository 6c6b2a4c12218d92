/*
 * Sends commands to one long-lived exiftool process and cuts its continuous output back into
 * separate results. A call first decides whether its arguments and thread suit the shared process,
 * and otherwise runs exiftool on its own. In the shared case numbered marks show where the answer
 * ends on each stream and carry the exit status. The process state is a single static object
 * without a lock; the thread check keeps other threads from using a running session.
 */
#include "support/exiftool_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct ExiftoolProcess
{
    std::unique_ptr<QProcess> process;
    QThread *thread = nullptr;
    QString folder;
    QByteArray zone;
    int commands = 0;
    int started = 0;
    bool stopRegistered = false;
};

// Created on first use, which comes before the exit handler is registered, so at exit the handler
// runs while this object still exists.
ExiftoolProcess &exiftoolProcess()
{
    static ExiftoolProcess session;
    return session;
}

void stopExiftoolProcess()
{
    ExiftoolProcess &session = exiftoolProcess();
    if (!session.process)
        return;
    // Asks exiftool to leave and closes its input, then waits up to ten seconds before killing it.
    // Does nothing when no process is held, so callers need not check.
    if (session.process->state() == QProcess::Running) {
        session.process->write("-stay_open\nFalse\n");
        session.process->closeWriteChannel();
        if (!session.process->waitForFinished(10000)) {
            session.process->kill();
            session.process->waitForFinished(5000);
        }
    }
    session.process.reset();
}

// Whether exiftool's argument file passes `argument` on unchanged: it drops blank
// lines and comments, trims leading blanks and line ends, and takes the blanks
// around the "=" of an assignment away.
bool travelsOnALine(const QString &argument)
{
    if (argument.isEmpty() || argument == QLatin1String("-") || argument.front().isSpace()
        || argument.startsWith(QLatin1Char('#')) || argument.contains(QLatin1Char('\n'))
        || argument.contains(QLatin1Char('\r')))
        return false;
    // "-execute" and "-stay_open" match as prefixes, so a numbered "-execute5" is caught too; the
    // other three must be the whole argument.
    static const QRegularExpression steering(
        QStringLiteral("^-(execute|stay_open|@$|config$|common_args$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (steering.match(argument).hasMatch())
        return false;
    // The whole match is longer than its two groups only if there are blanks around the sign.
    // "-Artist=Bob" matches 8 characters, 7 + 1, and passes; "-Artist= Bob" matches 9 against 8
    // and is refused.
    static const QRegularExpression assignment(QStringLiteral("^(-[-:\\w]+#?)\\s*([-+<]?=) ?"));
    const QRegularExpressionMatch match = assignment.match(argument);
    return !match.hasMatch() || match.capturedLength(0)
                                    == match.capturedLength(1) + match.capturedLength(2);
}

ExiftoolSession::Result runAlone(const QStringList &arguments, int timeoutMs)
{
    ExiftoolSession::Result result;
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    ++exiftoolProcess().started;
    result.finished = process.waitForFinished(timeoutMs)
                      && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A killed or crashed run reports -1, but whatever it printed before that is still returned.
    result.status = result.finished ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

bool startExiftoolProcess()
{
    ExiftoolProcess &session = exiftoolProcess();
    const QString folder = QDir::currentPath();
    const QByteArray zone = qgetenv("TZ");
    if (session.process && session.process->state() == QProcess::Running
        && session.folder == folder && session.zone == zone)
        return true;
    stopExiftoolProcess();
    session.process = std::make_unique<QProcess>();
    session.process->start(QStringLiteral("exiftool"),
                           {QStringLiteral("-stay_open"), QStringLiteral("True"),
                            QStringLiteral("-@"), QStringLiteral("-")});
    if (!session.process->waitForStarted(30000)) {
        session.process.reset();
        return false;
    }
    ++session.started;
    session.thread = QThread::currentThread();
    session.folder = folder;
    session.zone = zone;
    // Registered once for the whole program, although the process may be replaced many times: the
    // handler looks up the current one when it runs.
    if (!session.stopRegistered) {
        // Before the application object goes, while the process can still be
        // waited for; a program without one stops it as it exits.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopExiftoolProcess);
        else
            std::atexit(stopExiftoolProcess);
        session.stopRegistered = true;
    }
    return true;
}

} // namespace

ExiftoolSession::Result ExiftoolSession::run(const QStringList &arguments, int timeoutMs)
{
    ExiftoolProcess &session = exiftoolProcess();
    const bool sameThread = !session.process || session.thread == QThread::currentThread();
    // The order of these tests matters: the session is started or restarted only after the thread
    // and the arguments have been accepted, so a command that must run alone leaves it untouched.
    if (!sameThread || !std::all_of(arguments.begin(), arguments.end(), travelsOnALine)
        || !startExiftoolProcess())
        return runAlone(arguments, timeoutMs);

    QProcess &process = *session.process;
    const QByteArray number = QByteArray::number(++session.commands);
    const QByteArray statusMark = "{status" + number + ' ';
    const QByteArray readyMark = "{ready" + number + "}\n";
    const QByteArray doneMark = "{done" + number + "}\n";
    QByteArray command;
    for (const QString &argument : arguments)
        command += argument.toUtf8() + '\n';
    // For command 7 this adds "-echo3", "{status7 ${status}}", "-echo4", "{done7}" and
    // "-execute7", one to a line. Standard output then ends with "{status7 0}" and "{ready7}"
    // after a success, and standard error with "{done7}". The number keeps one command's marks
    // apart from another's.
    command += "-echo3\n" + statusMark + "${status}}\n-echo4\n" + doneMark + "-execute" + number
               + '\n';
    process.readAllStandardError(); // what an earlier command left
    process.write(command);

    Result result;
    QByteArray output;
    QByteArray errors;
    // One deadline covers both streams, so time spent on standard output is no longer available
    // for standard error.
    const QDeadlineTimer deadline(timeoutMs);
    // Standard output ends with the ready mark; standard error, whose lines come
    // down a pipe of their own, with the done mark.
    const auto readUntil = [&](QProcess::ProcessChannel channel, QByteArray &into,
                               const QByteArray &mark) {
        process.setReadChannel(channel);
        for (;;) {
            // Reads before waiting, because waitForReadyRead reports only new data and would sit
            // out the timeout if the mark were already buffered.
            into += process.readAll();
            if (into.endsWith(mark))
                return true;
            if (process.state() != QProcess::Running
                || !process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    };
    const bool complete = readUntil(QProcess::StandardOutput, output, readyMark)
                          && readUntil(QProcess::StandardError, errors, doneMark);
    process.setReadChannel(QProcess::StandardOutput);
    if (!complete) {
        // Stopped or stuck: this command failed, the next starts a new process.
        result.output = output;
        result.errors = errors;
        stopExiftoolProcess();
        return result;
    }
    output.chop(readyMark.size());
    errors.chop(doneMark.size());
    // Searches from the end, since the status line is the last thing printed before the ready
    // mark. From "{status7 0}" the tail begins "0}", which gives status 0, and the cut leaves just
    // the command's own output.
    const qsizetype mark = output.lastIndexOf(statusMark);
    result.finished = mark >= 0;
    if (result.finished) {
        const QByteArray tail = output.mid(mark + statusMark.size());
        result.status = tail.left(tail.indexOf('}')).toInt();
        output.truncate(mark);
    }
    result.output = output;
    result.errors = errors;
    return result;
}

int ExiftoolSession::processesStarted()
{
    return exiftoolProcess().started;
}
