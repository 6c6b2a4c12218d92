#pragma once

#include <QByteArray>
#include <QStringList>

// exiftool as the tests' independent reader and writer, kept running for the whole
// test program (`-stay_open`): starting its Perl costs a few tenths of a second
// of processor time, which on a loaded machine made a test that checks a folder
// after every step take minutes. Each command's arguments go down one pipe, one
// to a line; exiftool answers with its output, the command's exit status and a
// numbered ready mark. The process stops when the program ends.
//
// A command whose arguments cannot travel one to a line unchanged (a line break,
// leading blanks, "-" for standard input, options that steer the session itself)
// runs in an exiftool process of its own, as does any command from a thread other
// than the one that started the session. The session starts afresh when the
// program's working folder or time zone changed since it began, since exiftool
// reads both as it starts.
class ExiftoolSession
{
public:
    struct Result
    {
        bool finished = false; // exiftool ran the command to its end
        int status = -1;       // its exit status
        QByteArray output;     // what it printed on standard output
        QByteArray errors;     // and on standard error
    };

    static Result run(const QStringList &arguments, int timeoutMs = 60000);

    // How many exiftool processes this program has started so far.
    static int processesStarted();
};
