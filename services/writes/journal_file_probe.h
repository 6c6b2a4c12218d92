#pragma once

#include "models/journal_step.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cerrno>

namespace tarvik {

// Reads and sets what the undo journal keeps of a file: its identity, size, times,
// creation record and content digests. Blocking; callers run off the UI thread.
class JournalFileProbe
{
public:
    // The errno-like answer for a path that holds no regular file (a pipe, a
    // device, a folder); ELOOP stands for a link, which is never followed.
    static constexpr int notRegularFile = EMEDIUMTYPE;
    // Opens `path` for reading if it is a regular file, not through a link and
    // without waiting on a pipe. Returns 0 or an errno (or notRegularFile).
    static int openForReading(const QString &path, QFile &file);

    // Status and creation record of `path` (following links); `statePath` is the
    // path stored in the state. Returns 0 or the errno of the failed query.
    static int probe(const QString &path, JournalFileState &state);
    // As probe(), plus the content digests. Returns 0 or an errno.
    static int probeWithDigest(const QString &path, JournalFileState &state);
    // As probeWithDigest(), reading the file once, and gives its bytes.
    static int probeWithContent(const QString &path, JournalFileState &state, QByteArray &bytes);
    // The content digests of `state` for a file with these bytes.
    static void fingerprint(const QByteArray &bytes, JournalFileState &state);

    // Bytes before a JPEG's first scan, or -1 for content that is no JPEG or
    // has no scan.
    static qint64 jpegHeadSize(const QString &path);
    static qint64 jpegHeadSize(QIODevice &in);
    // The first `length` bytes, or the whole file for -1. Empty with `ok` false
    // on failure.
    static QByteArray readBytes(const QString &path, qint64 offset, qint64 length, bool &ok);
    // The fingerprint that probeWithDigest() gives a file with these bytes.
    static QString digest(const QByteArray &bytes);

    // Puts the modification time (to the nanosecond) and the creation record of
    // `state` on `path`; for a `newFile` (content written anew) also its creation
    // date. Returns 0 or an errno.
    static int restoreDates(const QString &path, const JournalFileState &state,
                            bool newFile = false);

    // Whether `current` is the file `expected` describes: same identity (when
    // known), size, modification time and, when both carry one, content digest.
    // Gives the reason when not.
    static std::optional<QString> difference(const JournalFileState &current,
                                             const JournalFileState &expected);

private:
    static int setDates(const QByteArray &native, const JournalFileState &state);
};

} // namespace tarvik
