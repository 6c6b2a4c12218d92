#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvik {

// The platform's folder chooser, registered by the host. The app library only
// knows this interface; the host decides which dialog the user sees.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;

    // Shows the chooser for one existing folder and resolves when the user is done:
    // the folder's absolute path, or nullopt when the user cancelled. An empty
    // `title` means the dialog's default title, an empty `startFolder` the
    // platform's usual starting place. The UI stays responsive while it is open.
    virtual QCoro::Task<std::optional<QString>> pickFolder(const QString &title = {},
                                                           const QString &startFolder = {}) = 0;
};

} // namespace tarvik
