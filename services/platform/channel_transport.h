#pragma once

#include "services/platform/channel_reply.h"

#include <functional>

namespace tarvik {

// What the host registers so the app library can reach it. The app library never
// links the host: it only knows this interface.
class ChannelTransport
{
public:
    using ReplyHandler = std::function<void(ChannelReply)>;

    virtual ~ChannelTransport() = default;

    // Sends one call. `onReply` must be invoked exactly once, on the thread that
    // made the call, and never from inside send() itself.
    virtual void send(const QString &method, const QVariant &argument, ReplyHandler onReply) = 0;
};

} // namespace tarvik
