#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// The Trash of a disk other than the one of the home folder's Trash (a camera's
// card, a USB disk): as the desktop's Trash specification says, the disk keeps
// its own at its top, `.Trash/UID` where the administrator made a shared `.Trash`
// with the sticky bit, else `.Trash-UID`, each with files/ and info/. An item
// then never crosses disks (no copy, nothing half moved), and file managers list
// and restore it.
class VolumeTrash
{
public:
    // Whether `path` lies on another disk than the home Trash, so that its own
    // disk's Trash takes it.
    static bool serves(const QString &path);

    // Moves the item at `path` into the Trash of its disk, its note in info/
    // written first. Returns 0 and sets `trashedPath` (the item in files/), or the
    // errno of the failure, leaving the item where it was.
    static int moveToTrash(const QString &path, QString &trashedPath);

    // The files/ folders of the disk's Trash that an item from `path` may lie in.
    static QStringList filesFolders(const QString &path);
};

} // namespace tarvik
