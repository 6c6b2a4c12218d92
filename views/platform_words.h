#pragma once

#include <QCoreApplication>
#include <QString>

namespace tarvik {

// Words of the texts a user reads that name a facility of the platform: the key
// that commands carry (Ctrl where macOS has Cmd) and the program that shows files.
namespace PlatformWords {

inline QString commandKey()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Cmd");
#else
    return QCoreApplication::translate("PlatformWords", "Ctrl");
#endif
}

// The menu item that opens the current folder in the file manager.
inline QString showInFileManager()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Reveal in Finder");
#else
    return QCoreApplication::translate("PlatformWords", "Show in File Manager");
#endif
}

inline QString fileManager()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Finder");
#else
    return QCoreApplication::translate("PlatformWords", "the file manager");
#endif
}

} // namespace PlatformWords

} // namespace tarvik
