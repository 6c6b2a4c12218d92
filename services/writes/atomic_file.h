#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

// The one way Tarvik rewrites a user's file: the new content goes to a temporary
// file in the same folder, is flushed to disk, takes the original's permissions
// and its creation record, and only then is renamed over the original. Any
// failure leaves the original byte for byte as it was.
class AtomicFile
{
public:
    struct Result
    {
        bool ok = false;
        QString error; // the system's text, or a short reason
    };

    // `write` fills the replacement; returning false abandons it.
    // A file the user may not write is refused: the rename would bypass its mode.
    static Result replace(const QString &path, const std::function<bool(QIODevice &)> &write);

    // For libraries that can only edit a file in place: the original is copied to a
    // temporary file beside it, `edit` changes that copy (by its path), and the copy
    // then replaces the original. Returning false from `edit` abandons the change.
    static Result editCopy(const QString &path, const std::function<bool(const QString &)> &edit);

    // Name of the extended attribute that records a creation date set by Tarvik.
    static constexpr const char *createdAttribute = "user.tarvik.created";

    // The steps replace() takes before and after writing, for AtomicFileGroup.
    struct Target
    {
        QByteArray native; // the original's path as the system spells it
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
    };
    // Refuses what replace() refuses: no regular file, a read-only file or folder.
    static Result checkTarget(const QString &path, Target &target);
    // Gives the replacement open at `fd` the original's mode, owner (where allowed)
    // and creation record.
    static Result carryOver(int fd, const Target &target);
};
