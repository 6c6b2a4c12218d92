#include "services/file_service.h"

#include "services/directory_scan.h"
#include "services/host_calls.h"
#include "services/worker_pool.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <deque>

const QString FileService::missingFolderError = QStringLiteral("Directory does not exist");
const QString FileService::permissionDeniedError =
    QStringLiteral("Permission denied. Try selecting the folder via Open Folder.");

namespace {

QThreadPool &scanPool()
{
    static QThreadPool &pool = WorkerPool::bounded(2);
    return pool;
}

// The host's creation date, or nothing when it cannot give one (an error, no
// answer, no "created"); fractions of a millisecond are cut off.
std::optional<qint64> createdFrom(const ChannelReply &reply)
{
    if (!reply.isSuccess())
        return std::nullopt;
    const QVariant created = reply.value().toMap().value(QStringLiteral("created"));
    if (!created.isValid() || created.isNull())
        return std::nullopt;
    bool ok = false;
    const double ms = created.toDouble(&ok);
    if (!ok || !std::isfinite(ms) || std::fabs(ms) > 8.64e15)
        return std::nullopt;
    return qint64(std::trunc(ms));
}

constexpr qsizetype kBatchSize = 1000;

// The host's creation date of each entry, in order; nothing where it has none.
// Asked in batches of many paths, all sent before the first answer is awaited,
// so a large folder costs a few round trips to the host's thread, not one per
// entry. A host without the batch form is asked entry by entry,
// again all at once.
QCoro::Task<QList<std::optional<qint64>>> creationDates(QStringList paths)
{
    QList<std::optional<qint64>> created(paths.size());
    std::deque<QCoro::Task<ChannelReply>> batches;
    for (qsizetype first = 0; first < paths.size(); first += kBatchSize) {
        const QStringList batch = paths.mid(first, kBatchSize);
        batches.push_back(HostCalls::getFileDatesBatch(batch));
    }
    bool batched = true;
    qsizetype next = 0;
    while (!batches.empty()) {
        const ChannelReply reply = co_await batches.front();
        batches.pop_front();
        const QVariantList answers = reply.value().toList();
        const qsizetype expected = std::min(kBatchSize, paths.size() - next);
        if (!batched || !reply.isSuccess() || answers.size() != expected) {
            batched = false; // still await the rest, then ask entry by entry
            continue;
        }
        for (const QVariant &answer : answers)
            created[next++] = createdFrom(ChannelReply::success(answer));
    }
    if (batched)
        co_return created;

    std::deque<QCoro::Task<ChannelReply>> pending;
    for (const QString &path : paths)
        pending.push_back(HostCalls::getFileDates(path));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const ChannelReply reply = co_await pending.front();
        pending.pop_front();
        created[i] = createdFrom(reply);
    }
    co_return created;
}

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

} // namespace

QCoro::Task<FileService::Listing> FileService::listDirectory(QString path) const
{
    // Futures are made in statements of their own: GCC 12 destroys temporaries
    // that share a full-expression with co_await twice.
    QFuture<DirectoryScan::Names> reading =
        QtConcurrent::run(&scanPool(), &DirectoryScan::readNames, path);
    const DirectoryScan::Names names = co_await reading;
    if (const auto error = failureText(names.failure, names.error))
        co_return Listing{{}, *error};

    // The host looks up creation dates while a worker queries the status of each
    // entry and sorts them; the window's thread only passes the results along.
    QCoro::Task<QList<std::optional<qint64>>> dating = creationDates(names.paths);
    QFuture<DirectoryScan::Result> querying =
        QtConcurrent::run(&scanPool(), &DirectoryScan::statEntries, names);
    const DirectoryScan::Result scan = co_await querying;
    const QList<std::optional<qint64>> created = co_await dating;
    if (const auto error = failureText(scan.failure, scan.error))
        co_return Listing{{}, *error};
    QFuture<QList<FileItem>> making =
        QtConcurrent::run(&scanPool(), &DirectoryScan::items, scan, created);
    QList<FileItem> items = co_await making;
    co_return Listing{std::move(items), std::nullopt};
}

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
        while (parent.size() > 1 && parent.endsWith(QLatin1Char('/')))
            parent.chop(1);
    }
    if (parent == path)
        return std::nullopt;
    return parent;
}
