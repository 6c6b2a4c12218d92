#pragma once

#include "services/platform/channel_reply.h"
#include "services/platform/channel_transport.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

namespace tarvik {

// The app side of the native services channel "technology.quorvel.tarvik/bookmarks".
// One instance per process; the host installs its transport before the app starts.
class NativeChannel
{
public:
    static constexpr const char *name = "technology.quorvel.tarvik/bookmarks";

    static NativeChannel &instance();

    void install(ChannelTransport *transport) { m_transport = transport; }
    ChannelTransport *transport() const { return m_transport; }

    // Awaits the host's reply. Never throws: errors and not-implemented come back
    // as the reply's kind, so callers turn them into results, not exceptions.
    QCoro::Task<ChannelReply> call(const QString &method, const QVariant &argument = {});

private:
    ChannelTransport *m_transport = nullptr;
};

} // namespace tarvik
