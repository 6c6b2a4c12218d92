/*
 * Asks the host over NativeChannel to turn a path into a bookmark string, and such a string back
 * into a path.
 */
#include "services/bookmark_service.h"

#include "services/native_channel.h"

// Every failure yields nothing: both callers carry on without a bookmark, and a
// failure here must never stop a navigation.
QCoro::Task<std::optional<QString>> BookmarkService::createBookmark(const QString &path) const
{
    const ChannelReply reply =
        co_await NativeChannel::instance().call(QStringLiteral("createBookmark"), path);
    // The type is checked first because QVariant would convert other types, such as numbers, to
    // text.
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return reply.value().toString();
}

QCoro::Task<std::optional<QString>> BookmarkService::resolveBookmark(const QString &bookmark) const
{
    const ChannelReply reply =
        co_await NativeChannel::instance().call(QStringLiteral("resolveBookmark"), bookmark);
    if (!reply.isSuccess() || reply.value().typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    // A missing key gives an invalid QVariant, which the type check below turns into nothing.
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
