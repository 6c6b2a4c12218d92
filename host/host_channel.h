#pragma once

#include "services/channel_transport.h"

#include <QObject>
#include <QThread>

class HostWorker;

// The host's end of the channel: calls run one at a time, in arrival order, on a
// worker thread of the host, so long work never freezes the window; each reply is
// delivered on the thread that made the call.
class HostChannel : public QObject, public ChannelTransport
{
    Q_OBJECT
public:
    explicit HostChannel(QObject *parent = nullptr);
    ~HostChannel() override;

    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override;

private:
    QThread m_thread;
    HostWorker *m_worker = nullptr; // lives on m_thread, deleted there when it ends
};
