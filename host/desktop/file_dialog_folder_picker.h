#pragma once

#include "services/platform/folder_picker.h"

namespace tarvik {

// The folder-picker plug-in: Qt's file dialog choosing one existing folder,
// window-modal over the active window.
class FileDialogFolderPicker : public FolderPicker
{
public:
    QCoro::Task<std::optional<QString>> pickFolder(const QString &title = {},
                                                   const QString &startFolder = {}) override;
};

} // namespace tarvik
