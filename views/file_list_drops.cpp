/*
 * Decides which paths a drag carries or a bucket applies to, and which highlight a payload gets
 * over a row. Nothing is stored here: the answers follow from the row's path, the selection and
 * the payload passed in.
 */
#include "views/file_list_drops.h"

#include "views/date_bucket_mime.h"
#include "views/file_paths_mime.h"
#include "views/location_bucket_mime.h"

namespace tarvik {

QStringList FileListDrops::dragPaths(const QString &rowPath, const QStringList &selected)
{
    // A row outside the selection travels alone: with a and b selected, dragging c carries c.
    if (selected.size() > 1 && selected.contains(rowPath))
        return selected;
    return {rowPath};
}

QStringList FileListDrops::bucketPaths(const QString &rowPath, const QStringList &selected)
{
    if (selected.contains(rowPath))
        return selected;
    return {rowPath};
}

FileListModel::DropHover FileListDrops::hover(const QMimeData *mime, const QString &rowPath,
                                              bool fileDropEnabled)
{
    const QStringList paths = FilePathsMime::decode(mime);
    if (!paths.isEmpty()) {
        // A row payload settles the matter here, even when refused, so its bucket formats are not
        // tried.
        if (!fileDropEnabled)
            return FileListModel::NoHover;
        if (paths.size() == 1 && paths.first() == rowPath)
            return FileListModel::NoHover; // a file onto itself
        return FileListModel::FileHover;
    }
    if (LocationBucketMime::decode(mime))
        return FileListModel::LocationBucketHover;
    if (DateBucketMime::decode(mime))
        return FileListModel::DateBucketHover;
    return FileListModel::NoHover;
}

} // namespace tarvik
