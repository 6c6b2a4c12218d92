#include "services/platform/native_channel.h"

#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace tarvik {

namespace {

// Suspends the calling coroutine until the transport answers. The transport
// promises to answer later (queued), so resuming from the callback is safe.
class ReplyAwaiter
{
public:
    ReplyAwaiter(ChannelTransport *transport, QString method, QVariant argument)
        : m_transport(transport), m_method(std::move(method)), m_argument(std::move(argument))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        if (!m_transport) {
            // No host installed (a test of the app alone): answer as a missing
            // handler would, but still from the event loop, never inline.
            QTimer::singleShot(0, [this, handle] {
                m_reply = ChannelReply::notImplemented();
                handle.resume();
            });
            return;
        }
        m_transport->send(m_method, m_argument, [this, handle](ChannelReply reply) {
            m_reply = std::move(reply);
            handle.resume();
        });
    }

    ChannelReply await_resume() { return std::move(m_reply); }

private:
    ChannelTransport *m_transport;
    QString m_method;
    QVariant m_argument;
    ChannelReply m_reply;
};

} // namespace

NativeChannel &NativeChannel::instance()
{
    static NativeChannel channel;
    return channel;
}

QCoro::Task<ChannelReply> NativeChannel::call(const QString &method, const QVariant &argument)
{
    co_return co_await ReplyAwaiter(m_transport, method, argument);
}

} // namespace tarvik
