#include "services/file_service.h"

#include "models/local_calendar.h"
#include "services/directory_scan.h"
#include "services/native_channel.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

const QString FileService::missingFolderError = QStringLiteral("Directory does not exist");
const QString FileService::permissionDeniedError =
    QStringLiteral("Permission denied. Try selecting the folder via Open Folder.");

namespace {

QThreadPool &scanPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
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

} // namespace

QCoro::Task<FileService::Listing> FileService::listDirectory(QString path) const
{
    // The future is made before it is awaited: GCC 12 destroys a temporary inside a
    // co_await expression twice, and the lambda's copy of the path would lose a
    // reference that others still hold.
    QFuture<DirectoryScan::Result> scanning =
        QtConcurrent::run(&scanPool(), [path] { return DirectoryScan::scan(path); });
    const DirectoryScan::Result scan = co_await scanning;

    switch (scan.failure) {
    case DirectoryScan::Failure::Missing:
        co_return Listing{{}, missingFolderError};
    case DirectoryScan::Failure::PermissionDenied:
        co_return Listing{{}, permissionDeniedError};
    case DirectoryScan::Failure::Other:
        co_return Listing{{}, scan.error};
    case DirectoryScan::Failure::None:
        break;
    }

    // All "getFileDates" calls are sent before the first answer is awaited: the
    // host answers them in order on its own thread, so a large folder costs one
    // pass rather than one thread round trip per entry.
    std::deque<QCoro::Task<ChannelReply>> pending;
    for (const DirectoryScan::Entry &entry : scan.entries)
        pending.push_back(NativeChannel::instance().call(QStringLiteral("getFileDates"), entry.path));

    QList<FileItem> items;
    items.reserve(scan.entries.size());
    for (const DirectoryScan::Entry &entry : scan.entries) {
        const ChannelReply reply = co_await pending.front();
        pending.pop_front();
        const qint64 createdMs = createdFrom(reply).value_or(entry.changedMs);
        items.append(FileItem(entry.path, entry.name, entry.size,
                              LocalCalendar::fromEpochMilliseconds(createdMs),
                              LocalCalendar::fromEpochMilliseconds(entry.modifiedMs),
                              entry.isDirectory));
    }

    // Folders first, then by lower-case name in UTF-16 code units.
    QList<QString> keys;
    keys.reserve(items.size());
    for (const FileItem &item : items)
        keys.append(item.name().toLower());
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (items[a].isDirectory() != items[b].isDirectory())
            return items[a].isDirectory();
        return QString::compare(keys[a], keys[b], Qt::CaseSensitive) < 0;
    });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order)
        sorted.append(items[i]);
    co_return Listing{std::move(sorted), std::nullopt};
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
