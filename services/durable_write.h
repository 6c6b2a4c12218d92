#pragma once

#include <QByteArray>
#include <QString>

// Writes that are on the disk when they return: the undo journal's entries must be
// there before the change they guard is made. Each returns 0 or an errno.
namespace DurableWrite {

// All of `bytes`, going on after interruptions.
int writeAll(int fd, const QByteArray &bytes);
// Makes the folder's entries (new names, renames) durable.
int syncFolder(const QString &folder);
// A new file with exactly `bytes`, on the disk before this returns; it appears
// under its name only when complete.
int writeNewFile(const QString &path, const QByteArray &bytes);

} // namespace DurableWrite
