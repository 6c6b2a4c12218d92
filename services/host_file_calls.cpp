/*
 * Sends the rename and file date requests straight through NativeChannel and returns each reply as
 * it came, beside two helpers that only work on path text. The method names, map keys and number
 * form match those HostCalls sends, so a change in what the host expects has to be made in both.
 */
#include "services/host_file_calls.h"

#include "services/native_channel.h"

#include <QFileInfo>
#include <QVariantMap>

QCoro::Task<ChannelReply> HostFileCalls::renameFile(const QString &oldPath, const QString &newPath)
{
    const QVariantMap argument{{QStringLiteral("oldPath"), oldPath},
                               {QStringLiteral("newPath"), newPath}};
    co_return co_await NativeChannel::instance().call(QStringLiteral("renameFile"), argument);
}

QString HostFileCalls::renamedPath(const ChannelReply &reply, const QString &newPath)
{
    const QVariant value = reply.value();
    // An empty reply or one of another type falls back to the requested path, so the result is
    // empty only if `newPath` is.
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return value.toString();
    return newPath;
}

QCoro::Task<ChannelReply> HostFileCalls::setFileDates(const QString &path,
                                                      const std::optional<QDateTime> &created,
                                                      const std::optional<QDateTime> &modified)
{
    QVariantMap argument{{QStringLiteral("path"), path}};
    if (created)
        argument.insert(QStringLiteral("created"), double(created->toMSecsSinceEpoch()));
    if (modified)
        argument.insert(QStringLiteral("modified"), double(modified->toMSecsSinceEpoch()));
    co_return co_await NativeChannel::instance().call(QStringLiteral("setFileDates"), argument);
}

QCoro::Task<ChannelReply> HostFileCalls::getFileDates(const QString &path)
{
    co_return co_await NativeChannel::instance().call(QStringLiteral("getFileDates"), path);
}

QString HostFileCalls::siblingPath(const QString &path, const QString &name)
{
    // A trailing slash makes the path count as the folder itself: "/x/d/" gives "/x/d", so the
    // name lands inside it.
    const QString folder = QFileInfo(path).path();
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
