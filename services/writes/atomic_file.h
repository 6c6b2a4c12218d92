#pragma once

#include "models/journal_step_handle.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace tarvik {

// The one way Tarvik rewrites a user's file: the new content goes to a temporary
// file in the same folder, is flushed to disk, takes the original's permissions
// and its creation record, and only then is renamed over the original. Any
// failure leaves the original byte for byte as it was. Each change is recorded for
// undo in the step `step` names.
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
    // A symbolic link the caller named is kept: its target is rewritten in its own
    // folder, unless `links` is Refuse (for places Tarvik names itself, and for
    // paths met inside the undo journal), which refuses a link.
    // `readFd`, when given, is the open original the new content is read from; the
    // original must still be that very file when the replacement takes its place.
    enum class Links { FollowNamed, Refuse };
    static Result replace(const JournalStepHandle &step, const QString &path,
                          const std::function<bool(QIODevice &)> &write,
                          Links links = Links::FollowNamed, int readFd = -1);

    // For libraries that can only edit a file in place: the original is copied to a
    // temporary file beside it, `edit` changes that copy (by its path), and the copy
    // then replaces the original. Returning false from `edit` abandons the change.
    static Result editCopy(const JournalStepHandle &step, const QString &path,
                           const std::function<bool(const QString &)> &edit);

    // Writes a file Tarvik names itself (`name` in `folder`): a new one, or the
    // replacement of a regular file of that name. A link, a folder or anything else
    // in that place is refused, never written through.
    static Result writeOwn(const JournalStepHandle &step, const QString &folder,
                           const QString &name, const QByteArray &bytes);

    // The failure of a replacement whose original changed after it was read.
    static QString changedMeanwhile();

    // Name of the extended attribute that records a creation date set by Tarvik.
    static constexpr const char *createdAttribute = "user.tarvik.created";
    // Name of the attribute a folder carries once a file in it has such a
    // record: a listing reads the files' records only in a folder marked so,
    // and a folder of files Tarvik never changed costs no read per file.
    static constexpr const char *createdMarkAttribute = "user.tarvik.created-records";
    // Marks the folder holding the file at `native` (best effort: a file
    // system without user attributes keeps no records either).
    static void markCreatedRecords(const QByteArray &native);

    // The steps replace() takes before and after writing, for AtomicFileGroup.
    struct Target
    {
        QByteArray native; // the original's path as the system spells it
        unsigned mode = 0;
        unsigned owner = 0;
        unsigned group = 0;
        // What was read: the replacement takes its place only while it is still there.
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 changedNs = 0;
    };
    // Refuses what replace() refuses: no regular file, a read-only file or folder.
    static Result checkTarget(const QString &path, Target &target,
                              Links links = Links::FollowNamed, int readFd = -1);
    // Gives the replacement open at `fd` the original's mode, owner (where allowed),
    // extended attributes, ACL and creation record.
    static Result carryOver(int fd, const Target &target);
    // Puts the flushed replacement `tempNative` in the original's place if the
    // original is still the file that was read; the temporary name is gone after.
    static Result commitOver(const JournalStepHandle &step, const QByteArray &tempNative,
                             const Target &target);
};

} // namespace tarvik
