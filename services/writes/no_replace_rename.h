#pragma once

#include <QByteArray>

namespace tarvik {

// Moves or renames an item without ever replacing one that exists at the
// destination. Returns 0 on success or the errno value of the failure.
class NoReplaceRename
{
public:
    static int move(const QByteArray &from, const QByteArray &to);

    // What move() falls back to on file systems that refuse RENAME_NOREPLACE.
    // Public so that it can be exercised on file systems that have the flag.
    static int moveWithoutFlag(const QByteArray &from, const QByteArray &to);
};

} // namespace tarvik
