/*
 * Turns typed calls into one request each to the host over NativeChannel and hands back the reply
 * as it came, leaving success or failure for the caller to check. A method packs its parameters
 * into a bare string or a map with named keys, and `send` passes that on under the host's method
 * name. No state is kept here between calls, so several may be in flight at once. `renamedPath`
 * and `siblingPath` ask the host nothing and only work out path strings.
 */
#include "services/host_calls.h"

#include "services/native_channel.h"

#include <QFileInfo>
#include <QVariantMap>

// Every argument and call is a named local made before it is awaited: GCC 12
// destroys temporaries that share a full-expression with co_await twice. `send`
// copies its argument before it first waits, as the calls start at once.
namespace {

QCoro::Task<ChannelReply> send(const char *method, const QVariant &argument)
{
    const QString name = QString::fromLatin1(method);
    // The setters pass a QVariantMap, which becomes a QVariant temporary that dies at the end of
    // their statement, while this coroutine lives on until the host answers.
    const QVariant value = argument;
    QCoro::Task<ChannelReply> call = NativeChannel::instance().call(name, value);
    co_return co_await call;
}

} // namespace

QCoro::Task<ChannelReply> HostCalls::renameFile(const QString &oldPath, const QString &newPath)
{
    const QVariant argument = QVariantMap{{QStringLiteral("oldPath"), oldPath},
                                          {QStringLiteral("newPath"), newPath}};
    QCoro::Task<ChannelReply> call = send("renameFile", argument);
    co_return co_await call;
}

// Meant for a reply already known to be a success: the status is not looked at, so a failed reply
// without a string would also give `newPath`.
QString HostCalls::renamedPath(const ChannelReply &reply, const QString &newPath)
{
    const QVariant value = reply.value();
    // The type is tested first because a QVariant holding a number converts to text too: 5 would
    // become the path "5".
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return value.toString();
    return newPath;
}

QCoro::Task<ChannelReply> HostCalls::moveToTrash(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("moveToTrash", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::getFileDates(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("getFileDates", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::getFileDatesBatch(const QStringList &paths)
{
    // The list is copied before the first wait, which lets `creationDates` pass a loop-local batch
    // and await the reply later. It expects one answer per path, in order: 2500 paths go out as
    // 1000, 1000 and 500, and a reply of another length makes it ask path by path.
    const QVariant argument = QVariantMap{{QStringLiteral("paths"), paths}};
    QCoro::Task<ChannelReply> call = send("getFileDatesBatch", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::setFileDates(const QString &path,
                                                  const std::optional<QDateTime> &created,
                                                  const std::optional<QDateTime> &modified)
{
    QVariantMap argument{{QStringLiteral("path"), path}};
    // A double holds whole numbers exactly up to 2^53, so present-day values near 1.7e12 lose
    // nothing; dates before 1970 go out negative.
    if (created)
        argument.insert(QStringLiteral("created"), double(created->toMSecsSinceEpoch()));
    if (modified)
        argument.insert(QStringLiteral("modified"), double(modified->toMSecsSinceEpoch()));
    QCoro::Task<ChannelReply> call = send("setFileDates", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::revealInFinder(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("revealInFinder", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::copyToClipboard(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("copyToClipboard", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::createBookmark(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("createBookmark", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::resolveBookmark(const QString &bookmark)
{
    const QVariant argument(bookmark);
    QCoro::Task<ChannelReply> call = send("resolveBookmark", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::stopAccessing(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("stopAccessing", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::convertHeicToJpeg(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("convertHeicToJpeg", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::renderPdfPage(const QString &path, int maxDimension)
{
    const QVariant argument = QVariantMap{{QStringLiteral("path"), path},
                                          {QStringLiteral("maxDimension"), maxDimension}};
    QCoro::Task<ChannelReply> call = send("renderPdfPage", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::readImageMetadata(const QString &path)
{
    const QVariant argument(path);
    QCoro::Task<ChannelReply> call = send("readImageMetadata", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::writeImageMetadata(const QString &path, const QString &title,
                                                        const std::optional<QString> &caption)
{
    QVariantMap argument{{QStringLiteral("path"), path}, {QStringLiteral("title"), title}};
    // No caption leaves the key out, while an empty caption is sent as an empty string. The title
    // is sent even when empty.
    if (caption)
        argument.insert(QStringLiteral("caption"), *caption);
    QCoro::Task<ChannelReply> call = send("writeImageMetadata", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::geocodeAddress(const QString &address)
{
    const QVariant argument(address);
    QCoro::Task<ChannelReply> call = send("geocodeAddress", argument);
    co_return co_await call;
}

QString HostCalls::siblingPath(const QString &path, const QString &name)
{
    // Only the text is cut, without a look at the disk: "/x/a.jpg" gives "/x" and so "/x/b.jpg",
    // "/a.jpg" gives "/" and so "/b.jpg", and a bare "a.jpg" gives "." and so "./b.jpg".
    const QString folder = QFileInfo(path).path();
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
