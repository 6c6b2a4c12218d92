#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace tarvik {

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
// New files in `folder` (each a path there and its bytes), as writeNewFile() makes
// one, flushed together and made durable under their names with one folder sync.
// On failure some may be there, each complete.
int writeNewFiles(const QString &folder,
                  const std::vector<std::pair<QString, QByteArray>> &files);
// Flushes the data of every file open at `fds` together: the flushes run side by
// side, so that many cost about as much as one. Gives each one's errno in
// `errors` when asked; returns the first failure's errno or 0.
int syncAll(const std::vector<int> &fds, std::vector<int> *errors = nullptr);

} // namespace DurableWrite

} // namespace tarvik
