#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QMainWindow;

namespace tarvik {

class TarvikApp;

// The app library's entry. The host calls it once, with its main window, after it
// has registered the platform plug-ins and installed the native services channel.
// It loads the preferences (and migrates stored bookmarks), sets the theme and the
// thumbnail scale from them, then fills and shows the window. Nothing is shown
// before the preferences are loaded.
//
// A folder given at start (from the command line, or the file manager's "Open
// With") is shown instead of the last one, with `selectedFile` selected in it.
struct StartFolder
{
    std::optional<QString> folder;
    std::optional<QString> selectedFile;
};
QCoro::Task<TarvikApp *> startUp(QMainWindow *window, StartFolder start = {});

} // namespace tarvik
