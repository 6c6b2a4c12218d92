#pragma once

#include <QByteArray>

namespace tarvik {

// Moves or renames an item without ever replacing one that exists at the
// destination. Returns 0 on success or the errno value of the failure.
//
// Where the file system cannot rename without replacing (exFAT and FAT, some
// network and FUSE file systems), the name is taken first in a way that fails on
// an existing item: a hard link, or where there are none, an empty file created
// exclusively, which the rename may then replace as it is Tarvik's own.
class NoReplaceRename
{
public:
    static int move(const QByteArray &from, const QByteArray &to);

    // What move() falls back to on file systems that refuse RENAME_NOREPLACE.
    // Public so that it can be exercised on file systems that have the flag.
    static int moveWithoutFlag(const QByteArray &from, const QByteArray &to);

    // Whether an error of renameat2() with a flag says that the file system does
    // not offer the flag rather than that the rename itself is wrong.
    static bool flagRefused(int err);

    // Whether the file system holding the existing item `existing` ignores letter
    // case in names (exFAT, FAT, SMB shares, case-folding folders), told by asking
    // for the item under its name with the case swapped. False where the name has
    // no letters with case.
    static bool ignoresCase(const QByteArray &existing);

    // The system calls beneath the moves and the atomic replacement, which a test
    // replaces to play a file system that refuses them. Each returns 0, or -1 with
    // errno set.
    struct SystemCalls
    {
        int (*renameWithFlags)(const char *from, const char *to, unsigned flags);
        int (*link)(const char *from, const char *to);
    };
    static SystemCalls &systemCalls();
};

} // namespace tarvik
