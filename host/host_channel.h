#pragma once

#include "services/platform/channel_transport.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace tarvik {

class HostWorker;

// The host's end of the channel: calls run one at a time, in arrival order, on a
// worker thread of the host, so long work never freezes the window; each reply is
// delivered on the thread that made the call.
//
// A call whose handler has not returned within the call limit (a library caught
// in an endless loop on a crafted file) is answered with its method's error, and
// the calls after it go on, on a fresh worker. The stuck thread is left to finish
// on its own; it cannot be stopped from outside, so until it does it keeps its
// stack, whatever it allocated and the CPU it spins on. So that one bad file
// costs one such thread and one wait, a call asking the same again (same method,
// same path) is answered at once with the same reply for the rest of the run.
class HostChannel : public QObject, public ChannelTransport
{
    Q_OBJECT
public:
    // Runs on the worker just before a call's handler (tests make it block).
    using CallHook = std::function<void(const QString &method, const QVariant &argument)>;

    static constexpr std::chrono::milliseconds defaultCallLimit{10000};

    // The limit comes from TARVIK_HOST_CALL_LIMIT_MS when that holds a positive
    // number of milliseconds, else defaultCallLimit.
    explicit HostChannel(QObject *parent = nullptr);
    ~HostChannel() override;

    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override;

    void setCallLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds callLimit() const { return m_callLimit; }
    void setCallHook(CallHook hook);

    // How many workers were given up because a call got stuck on them.
    int abandonedWorkers() const { return m_abandoned; }

    // What a call that was given up answers: its method's error, or for a read
    // that never fails, its empty result.
    static ChannelReply givenUpReply(const QString &method);

    struct Call;

private:
    void enqueue(std::shared_ptr<Call> call);
    void startNext();
    void handlerReturned(quint64 callId);
    void giveUp();
    void startWorker();
    static QString callKey(const QString &method, const QVariant &argument);

    std::chrono::milliseconds m_callLimit = defaultCallLimit;
    CallHook m_hook;
    std::deque<std::shared_ptr<Call>> m_queue;
    std::shared_ptr<Call> m_running; // handed to the worker, handler not yet returned
    // Calls of the current worker whose handler returned without answering yet
    // (geocoding answers from a network reply); answered if the worker is given up.
    std::vector<std::shared_ptr<Call>> m_answerLater;
    QThread *m_thread = nullptr;
    HostWorker *m_worker = nullptr; // lives on m_thread, deleted there when it ends
    QTimer m_watchdog;
    QSet<QString> m_givenUp; // callKey of every call that was given up
    quint64 m_nextId = 1;
    int m_abandoned = 0;
};

} // namespace tarvik
