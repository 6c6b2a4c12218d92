#pragma once

#include "host/host_channel.h"
#include "services/platform/channel_reply.h"

#include <QString>
#include <QVariant>

#include <memory>

using namespace tarvik;

// Installs the real host channel for the lifetime of a test object, so tests
// exercise the same dispatcher and services as the program.
class HostFixture
{
public:
    HostFixture();
    ~HostFixture();

    // Calls the channel and spins the event loop until the reply arrives.
    static ChannelReply call(const QString &method, const QVariant &argument = {});

private:
    std::unique_ptr<HostChannel> m_channel;
};
