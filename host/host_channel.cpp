#include "host/host_channel.h"

#include "host/channel_dispatcher.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>

HostChannel::HostChannel(QObject *parent)
    : QObject(parent), m_dispatcher(std::make_shared<ChannelDispatcher>())
{
    m_thread.setObjectName(QStringLiteral("tarvik-host"));
    m_worker = new QObject;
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

    auto dispatcher = m_dispatcher;
    QMetaObject::invokeMethod(
        m_worker,
        [dispatcher, method, argument, reply]() { dispatcher->dispatch(method, argument, reply); },
        Qt::QueuedConnection);
}
