#include "services/host_calls.h"

#include "services/native_channel.h"

#include <QFileInfo>
#include <QVariantMap>

// Every argument is a named local made before the call is awaited: GCC 12 destroys
// temporaries that share a full-expression with co_await twice.
namespace {

QCoro::Task<ChannelReply> send(const char *method, QVariant argument)
{
    const QString name = QString::fromLatin1(method);
    QCoro::Task<ChannelReply> call = NativeChannel::instance().call(name, argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> send(const char *method, QVariantMap argument)
{
    const QVariant value(argument);
    QCoro::Task<ChannelReply> call = send(method, value);
    co_return co_await call;
}

} // namespace

QCoro::Task<ChannelReply> HostCalls::renameFile(QString oldPath, QString newPath)
{
    const QVariantMap argument{{QStringLiteral("oldPath"), oldPath},
                               {QStringLiteral("newPath"), newPath}};
    co_return co_await send("renameFile", argument);
}

QString HostCalls::renamedPath(const ChannelReply &reply, const QString &newPath)
{
    const QVariant value = reply.value();
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return value.toString();
    return newPath;
}

QCoro::Task<ChannelReply> HostCalls::moveToTrash(QString path)
{
    const QVariant argument(path);
    co_return co_await send("moveToTrash", argument);
}

QCoro::Task<ChannelReply> HostCalls::getFileDates(QString path)
{
    const QVariant argument(path);
    co_return co_await send("getFileDates", argument);
}

QCoro::Task<ChannelReply> HostCalls::getFileDatesBatch(QStringList paths)
{
    const QVariantMap argument{{QStringLiteral("paths"), paths}};
    co_return co_await send("getFileDatesBatch", argument);
}

QCoro::Task<ChannelReply> HostCalls::setFileDates(QString path, std::optional<QDateTime> created,
                                                  std::optional<QDateTime> modified)
{
    QVariantMap argument{{QStringLiteral("path"), path}};
    if (created)
        argument.insert(QStringLiteral("created"), double(created->toMSecsSinceEpoch()));
    if (modified)
        argument.insert(QStringLiteral("modified"), double(modified->toMSecsSinceEpoch()));
    co_return co_await send("setFileDates", argument);
}

QCoro::Task<ChannelReply> HostCalls::revealInFinder(QString path)
{
    const QVariant argument(path);
    co_return co_await send("revealInFinder", argument);
}

QCoro::Task<ChannelReply> HostCalls::copyToClipboard(QString path)
{
    const QVariant argument(path);
    co_return co_await send("copyToClipboard", argument);
}

QCoro::Task<ChannelReply> HostCalls::createBookmark(QString path)
{
    const QVariant argument(path);
    co_return co_await send("createBookmark", argument);
}

QCoro::Task<ChannelReply> HostCalls::resolveBookmark(QString bookmark)
{
    const QVariant argument(bookmark);
    co_return co_await send("resolveBookmark", argument);
}

QCoro::Task<ChannelReply> HostCalls::stopAccessing(QString path)
{
    const QVariant argument(path);
    co_return co_await send("stopAccessing", argument);
}

QCoro::Task<ChannelReply> HostCalls::convertHeicToJpeg(QString path)
{
    const QVariant argument(path);
    co_return co_await send("convertHeicToJpeg", argument);
}

QCoro::Task<ChannelReply> HostCalls::renderPdfPage(QString path, int maxDimension)
{
    const QVariantMap argument{{QStringLiteral("path"), path},
                               {QStringLiteral("maxDimension"), maxDimension}};
    co_return co_await send("renderPdfPage", argument);
}

QCoro::Task<ChannelReply> HostCalls::readImageMetadata(QString path)
{
    const QVariant argument(path);
    co_return co_await send("readImageMetadata", argument);
}

QCoro::Task<ChannelReply> HostCalls::writeImageMetadata(QString path, QString title,
                                                        std::optional<QString> caption)
{
    QVariantMap argument{{QStringLiteral("path"), path}, {QStringLiteral("title"), title}};
    if (caption)
        argument.insert(QStringLiteral("caption"), *caption);
    co_return co_await send("writeImageMetadata", argument);
}

QCoro::Task<ChannelReply> HostCalls::geocodeAddress(QString address)
{
    const QVariant argument(address);
    co_return co_await send("geocodeAddress", argument);
}

QString HostCalls::siblingPath(const QString &path, const QString &name)
{
    const QString folder = QFileInfo(path).path();
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
