#include "host/host_channel.h"

#include "host/channel_dispatcher.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <memory>

// Owns the dispatcher on the worker thread. The dispatcher is made by the first
// call, on that thread, so whatever its services create (network managers,
// timers) belongs to the thread that uses it, and it is destroyed there too.
class HostWorker : public QObject
{
public:
    ChannelDispatcher &dispatcher()
    {
        if (!m_dispatcher)
            m_dispatcher = std::make_unique<ChannelDispatcher>();
        return *m_dispatcher;
    }

private:
    std::unique_ptr<ChannelDispatcher> m_dispatcher;
};

HostChannel::HostChannel(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("tarvik-host"));
    m_worker = new HostWorker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

HostChannel::~HostChannel()
{
    m_thread.quit();
    m_thread.wait();
}

void HostChannel::send(const QString &method, const QVariant &argument, ReplyHandler onReply)
{
    // The reply must reach the caller's thread; a context object living there
    // receives it. If the caller's context is gone the reply is dropped.
    auto *context = new QObject;
    QPointer<QObject> guard(context);
    auto answered = std::make_shared<std::atomic_bool>(false);
    auto handler = std::make_shared<ReplyHandler>(std::move(onReply));

    ChannelDispatcher::Reply reply = [guard, answered, handler](ChannelReply result) {
        if (answered->exchange(true))
            return; // a handler never answers twice
        QObject *ctx = guard.data();
        if (!ctx)
            return;
        QMetaObject::invokeMethod(
            ctx,
            [ctx, handler, result = std::move(result)]() mutable {
                (*handler)(std::move(result));
                ctx->deleteLater();
            },
            Qt::QueuedConnection);
    };

    HostWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, method, argument, reply]() {
            worker->dispatcher().dispatch(method, argument, reply);
        },
        Qt::QueuedConnection);
}
