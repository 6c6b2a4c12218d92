#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// A folder on a disk that takes no changes at all: mounted read-only, a card
// whose lock switch is set, a read-only share. Its files still open and list;
// a change is refused before it starts, once for the disk rather than per file.
class ReadOnlyDisk
{
public:
    // Whether the file system holding `path` (a file or folder) is mounted read-only.
    static bool holds(const QString &path);

    // The one message for a change refused there; `folder` names the place.
    static QString refusal(const QString &folder);

    // The refusal for the first of `paths` on a read-only disk, if any is.
    static std::optional<QString> refusalFor(const QStringList &paths);
};

} // namespace tarvik
