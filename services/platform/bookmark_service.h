#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvik {

// The app's side of the folder access bookmarks the host makes and resolves, so
// that a folder picked in one run can be reopened in the next. Stateless.
class BookmarkService
{
public:
    // An opaque bookmark for the folder, or nothing when the host cannot make one.
    QCoro::Task<std::optional<QString>> createBookmark(const QString &path) const;
    // The bookmarked folder's path, or nothing. Resolving also has the host regain
    // access to the folder for the rest of the run.
    QCoro::Task<std::optional<QString>> resolveBookmark(const QString &bookmark) const;
};

// The process-wide instance.
BookmarkService &bookmarkService();

} // namespace tarvik
