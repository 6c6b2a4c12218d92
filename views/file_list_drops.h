#pragma once

#include "views/file_list_model.h"

#include <QString>
#include <QStringList>

class QMimeData;

namespace tarvik {

// What a drag from the list carries and what a drop on a row means.
class FileListDrops
{
public:
    // A drag from a row takes the whole selection when the row is part of a
    // selection of several, else the row alone.
    static QStringList dragPaths(const QString &rowPath, const QStringList &selected);
    // A bucket dropped on a row: the whole selection when the row is in it, else
    // that row alone.
    static QStringList bucketPaths(const QString &rowPath, const QStringList &selected);
    // The highlight a payload gets over a row. Rows dropped on a row (a date
    // copied between files) only while `fileDropEnabled`, and never a file onto
    // itself; a drag of rows wins over a bucket when a payload somehow carries both.
    static FileListModel::DropHover hover(const QMimeData *mime, const QString &rowPath,
                                          bool fileDropEnabled);
};

} // namespace tarvik
