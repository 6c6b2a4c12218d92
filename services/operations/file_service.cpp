/*
 * Lists folders on a worker pool and does the path arithmetic for moving around in them. Both
 * listing methods run the same scan and differ only in whether the entries are turned into file
 * items, which also happens on the worker. A scan reads the names, sweeps leftover temporary
 * files, then queries the entries, and either reading step can end it with an error text. The
 * breadcrumb and parent functions work on the text of the path alone and never ask the file
 * system.
 */
#include "services/operations/file_service.h"

#include "services/operations/directory_scan.h"
#include "services/platform/worker_pool.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/leftover_files.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>

namespace tarvik {

const QString FileService::missingFolderError = QStringLiteral("Directory does not exist");
const QString FileService::permissionDeniedError =
    QStringLiteral("Permission denied. Try selecting the folder via Open Folder.");

namespace {

// The reference is bound once, on the first call, so both kinds of listing queue on the same pool.
QThreadPool &scanPool()
{
    static QThreadPool &pool = WorkerPool::bounded(2);
    return pool;
}

// Callers test whether there is a value, not whether the text is empty, so an `Other` failure with
// no text still counts as an error.
std::optional<QString> failureText(DirectoryScan::Failure failure, const QString &error)
{
    switch (failure) {
    case DirectoryScan::Failure::Missing:
        return FileService::missingFolderError;
    case DirectoryScan::Failure::PermissionDenied:
        return FileService::permissionDeniedError;
    case DirectoryScan::Failure::Other:
        return error;
    case DirectoryScan::Failure::None:
        break;
    }
    return std::nullopt;
}

// The whole listing in one worker job: reading the names, one status query and one
// read of the creation record per entry, sorting (and making the items).
FileService::EntryListing scanEntries(const QString &path)
{
    const DirectoryScan::Names names = DirectoryScan::readNames(path);
    if (const auto error = failureText(names.failure, names.error))
        return FileService::EntryListing{{}, *error, {}};
    // What a killed run of ours left here goes when the folder is next opened.
    QString notice;
    // The leftovers are hidden names kept apart from the listed ones, so removing them takes
    // nothing from the entries queried below.
    if (const QStringList removed = LeftoverFiles::sweep(path, names.leftovers);
        !removed.isEmpty()) {
        notice = LeftoverFiles::report(path, removed.size());
        JournalStepRecorder::instance().notice(JournalStepHandle::ownStep(), notice);
    }
    DirectoryScan::Result scan = DirectoryScan::statEntries(names);
    // The notice goes along even with an error, because the files it reports are already gone.
    if (const auto error = failureText(scan.failure, scan.error))
        return FileService::EntryListing{{}, *error, notice};
    return FileService::EntryListing{std::move(scan.entries), std::nullopt, notice};
}

FileService::Listing scanFolder(const QString &path)
{
    const FileService::EntryListing scan = scanEntries(path);
    if (scan.error)
        return FileService::Listing{{}, *scan.error, scan.notice};
    return FileService::Listing{DirectoryScan::items(scan.entries), std::nullopt, scan.notice};
}

} // namespace

QCoro::Task<FileService::Listing> FileService::listDirectory(QString path) const
{
    // The future is made in a statement of its own: GCC 12 destroys temporaries
    // that share a full-expression with co_await twice.
    QFuture<Listing> scanning = QtConcurrent::run(&scanPool(), &scanFolder, path);
    co_return co_await scanning;
}

QCoro::Task<FileService::EntryListing> FileService::listEntries(QString path) const
{
    QFuture<EntryListing> scanning = QtConcurrent::run(&scanPool(), &scanEntries, path);
    co_return co_await scanning;
}

// Repeated and trailing slashes vanish: "/Users//a/" gives "/", "/Users" and "/Users/a" as the
// running paths. A relative path has no root entry, so "a/b" gives "a" and "a/b".
QList<QPair<QString, QString>> FileService::breadcrumbs(const QString &path)
{
    QList<QPair<QString, QString>> trail;
    QString running;
    if (path.startsWith(QLatin1Char('/'))) {
        running = QStringLiteral("/");
        trail.append({running, running});
    }
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // The root already ends in a slash; adding another would give "//Users".
        if (running.isEmpty())
            running = part;
        else if (running.endsWith(QLatin1Char('/')))
            running += part;
        else
            running += QLatin1Char('/') + part;
        trail.append({part, running});
    }
    return trail;
}

// Trailing slashes are cut first, so "/a/b/" gives "/a" and not "/a/b". A bare name such as "a"
// gives ".".
std::optional<QString> FileService::parentDirectory(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    QString parent;
    if (slash < 0)
        parent = QStringLiteral(".");
    else if (slash == 0)
        parent = QStringLiteral("/");
    else {
        parent = trimmed.left(slash);
        // Doubled separators leave a slash behind: "/a//b" is cut to "/a/" and then to "/a". The
        // size check keeps a lone "/" whole.
        while (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
            parent.chop(1);
    }
    // "/" and "." come out as their own parents; returning nothing lets a caller that climbs
    // upward stop.
    if (parent == path)
        return std::nullopt;
    return parent;
}

} // namespace tarvik
