#pragma once

#include "models/file_item.h"
#include "models/file_operation_result.h"
#include "services/metadata/jpeg_rotation.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>

namespace tarvik {

// The single-file actions of the file list and its row menu: rename (Title Case
// renames too), Move to Trash, a quarter turn and open. Each changes the file through the
// host or by rewriting it and returns what happened; showing the outcome and
// listing the folder again is the caller's business.
class FileOperations
{
    Q_DECLARE_TR_FUNCTIONS(FileOperations)

public:
    // `newName` is a bare file name with its extension. A change of letter case only
    // is always allowed; any other name already taken by a file is refused. With the
    // preference on, an image gets the name (without date prefix) as its title.
    QCoro::Task<FileOperationResult> rename(const FileItem &item, const QString &newName) const;
    // The host moves the file or folder to the user's Trash; nothing is deleted.
    QCoro::Task<FileOperationResult> moveToTrash(const FileItem &item) const;
    // Turns the picture as the user sees it; its EXIF date, GPS position and file
    // dates are the same afterwards.
    // Turns the picture, or with `tagOnly` sets only its orientation tag.
    QCoro::Task<FileOperationResult> rotate(const FileItem &item, JpegRotation::Turn turn,
                                            bool tagOnly = false) const;
    // Opens a file in the desktop's default application; a failure shows nothing.
    void open(const FileItem &item) const;
    // Puts the file on the clipboard as a file manager would; a failure shows nothing.
    void copyToClipboard(const FileItem &item) const;

    static QString stripDatePrefix(const QString &text);
};

} // namespace tarvik
