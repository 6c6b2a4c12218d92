#include "services/platform/bookmark_service.h"

#include "services/platform/host_calls.h"

namespace tarvik {

// Every failure yields nothing: both callers carry on without a bookmark, and a
// failure here must never stop a navigation.
QCoro::Task<std::optional<QString>> BookmarkService::createBookmark(const QString &path) const
{
    // Made before it is awaited: GCC 12 destroys a temporary argument inside a
    // co_await expression twice.
    QCoro::Task<ChannelReply> call = HostCalls::createBookmark(path);
    const ChannelReply reply = co_await call;
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return reply.value().toString();
}

QCoro::Task<std::optional<QString>> BookmarkService::resolveBookmark(const QString &bookmark) const
{
    QCoro::Task<ChannelReply> call = HostCalls::resolveBookmark(bookmark);
    const ChannelReply reply = co_await call;
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariant path = reply.value().toMap().value(QStringLiteral("path"));
    if (path.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return path.toString();
}

BookmarkService &bookmarkService()
{
    static BookmarkService service;
    return service;
}

} // namespace tarvik
