#include "host/host_channel.h"

#include "host/channel_dispatcher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace tarvik {

struct HostChannel::Call
{
    quint64 id = 0;
    QString method;
    QVariant argument;
    std::shared_ptr<std::atomic_bool> answered;
    ChannelDispatcher::Reply reply; // answers at most once, from any thread
};

// Owns the dispatcher on the worker thread. The dispatcher is made by the first
// call, on that thread, so whatever its services create (network managers,
// timers) belongs to the thread that uses it, and it is destroyed there too.
class HostWorker : public QObject
{
    Q_OBJECT
public:
    void run(const std::shared_ptr<HostChannel::Call> &call, const HostChannel::CallHook &hook)
    {
        if (hook)
            hook(call->method, call->argument);
        if (!m_dispatcher)
            m_dispatcher = std::make_unique<ChannelDispatcher>();
        m_dispatcher->dispatch(call->method, call->argument, call->reply);
        emit returned(call->id);
    }

signals:
    void returned(quint64 callId);

private:
    std::unique_ptr<ChannelDispatcher> m_dispatcher;
};

namespace {

std::chrono::milliseconds limitFromEnvironment()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariableIntValue("TARVIK_HOST_CALL_LIMIT_MS", &ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : HostChannel::defaultCallLimit;
}

ChannelReply timedOut(const char *code)
{
    return ChannelReply::error(QString::fromLatin1(code),
                               QStringLiteral("The operation did not finish in time and was "
                                              "given up"));
}

} // namespace

HostChannel::HostChannel(QObject *parent)
    : QObject(parent), m_callLimit(limitFromEnvironment())
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &HostChannel::giveUp);
    startWorker();
}

HostChannel::~HostChannel()
{
    m_watchdog.stop();
    disconnect(m_worker, nullptr, this, nullptr);
    // Callers may be going away too: nothing is answered from here on.
    for (const auto &call : m_queue)
        call->answered->store(true);
    for (const auto &call : m_answerLater)
        call->answered->store(true);
    if (m_running)
        m_running->answered->store(true);
    m_thread->quit();
    // A call still running may need up to the limit; one that is stuck beyond it
    // is left behind like any other stuck worker, and the process's exit ends it.
    if (m_thread->wait(QDeadlineTimer(m_callLimit)))
        delete m_thread;
    else
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void HostChannel::setCallLimit(std::chrono::milliseconds limit)
{
    m_callLimit = limit;
}

void HostChannel::setCallHook(CallHook hook)
{
    m_hook = std::move(hook);
}

ChannelReply HostChannel::givenUpReply(const QString &method)
{
    static const struct
    {
        const char *method;
        const char *code;
        const char *message; // the method's own text, or the generic one
    } answers[] = {
        {"createBookmark", "BOOKMARK_ERROR", nullptr},
        {"resolveBookmark", "RESOLVE_ERROR", nullptr},
        {"renameFile", "RENAME_ERROR", nullptr},
        {"setFileDates", "SET_DATES_ERROR", nullptr},
        {"renameFiles", "RENAME_ERROR", nullptr},
        {"setFileDatesBatch", "SET_DATES_ERROR", nullptr},
        {"getFileDates", "GET_DATES_ERROR", nullptr},
        {"moveToTrash", "TRASH_ERROR", nullptr},
        {"renderPdfPage", "PDF_ERROR", "Could not render page"},
        {"convertHeicToJpeg", "CONVERT_ERROR", "Could not convert HEIC to JPEG"},
        {"geocodeAddress", "GEOCODE_ERROR", nullptr},
        {"writeImageMetadata", "META_ERROR", "Failed to write metadata"},
        // Methods without an error of their own still must not claim a success.
        {"copyToClipboard", "HOST_TIMEOUT", nullptr},
    };
    if (method == QLatin1String("readImageMetadata"))
        return ChannelReply::success(QVariantMap()); // a read gives nothing, never an error
    if (method == QLatin1String("revealInFinder") || method == QLatin1String("stopAccessing"))
        return ChannelReply::success(); // their outcome is never reported anyway
    for (const auto &answer : answers) {
        if (method == QLatin1String(answer.method))
            return answer.message ? ChannelReply::error(QString::fromLatin1(answer.code),
                                                        QString::fromLatin1(answer.message))
                                  : timedOut(answer.code);
    }
    return timedOut("HOST_TIMEOUT");
}

void HostChannel::send(const QString &method, const QVariant &argument, ReplyHandler onReply)
{
    // The reply must reach the caller's thread; a context object living there
    // receives it. If the caller's context is gone the reply is dropped.
    auto *context = new QObject;
    QPointer<QObject> guard(context);
    auto call = std::make_shared<Call>();
    call->method = method;
    call->argument = argument;
    call->answered = std::make_shared<std::atomic_bool>(false);
    auto handler = std::make_shared<ReplyHandler>(std::move(onReply));
    call->reply = [guard, answered = call->answered, handler](ChannelReply result) {
        if (answered->exchange(true))
            return; // answered once already: by the handler, or when it was given up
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

    // The queue is kept on the channel's own thread, so arrival order holds across
    // a change of worker.
    if (QThread::currentThread() == thread())
        enqueue(std::move(call));
    else
        QMetaObject::invokeMethod(
            this, [this, call]() mutable { enqueue(std::move(call)); }, Qt::QueuedConnection);
}

void HostChannel::enqueue(std::shared_ptr<Call> call)
{
    call->id = m_nextId++;
    m_queue.push_back(std::move(call));
    startNext();
}

// A call's subject is its file; calls that name no single "path" (a rename, a
// batch) are told apart by their whole argument, so that one stuck rename does not
// refuse every later one.
QString HostChannel::callKey(const QString &method, const QVariant &argument)
{
    QString subject;
    if (argument.typeId() != QMetaType::QVariantMap)
        subject = argument.toString();
    else if (const QVariantMap map = argument.toMap(); map.contains(QStringLiteral("path")))
        subject = map.value(QStringLiteral("path")).toString();
    else
        subject = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
    return method + QLatin1Char('\n') + subject;
}

void HostChannel::startNext()
{
    std::erase_if(m_answerLater,
                  [](const std::shared_ptr<Call> &call) { return call->answered->load(); });
    // A call sent from a reply arrives before the worker's return is heard: the call
    // under way must not be handed to the worker a second time.
    if (m_running)
        return;
    while (!m_running && !m_queue.empty()) {
        std::shared_ptr<Call> next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_givenUp.contains(callKey(next->method, next->argument)))
            next->reply(givenUpReply(next->method)); // would only get stuck again
        else
            m_running = std::move(next);
    }
    if (!m_running)
        return;
    m_watchdog.start(m_callLimit);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, call = m_running, hook = m_hook]() { worker->run(call, hook); },
        Qt::QueuedConnection);
}

void HostChannel::handlerReturned(quint64 callId)
{
    if (!m_running || m_running->id != callId)
        return; // a worker given up earlier has come back
    m_watchdog.stop();
    if (!m_running->answered->load())
        m_answerLater.push_back(m_running);
    m_running.reset();
    startNext();
}

void HostChannel::giveUp()
{
    if (!m_running)
        return;
    ++m_abandoned;
    m_givenUp.insert(callKey(m_running->method, m_running->argument));
    // Whatever comes from the old worker from now on is ignored: its late replies
    // find their calls answered, and its return is no longer heard.
    disconnect(m_worker, nullptr, this, nullptr);
    m_running->reply(givenUpReply(m_running->method));
    m_running.reset();
    for (const std::shared_ptr<Call> &call : m_answerLater)
        call->reply(givenUpReply(call->method)); // their answers needed the old worker's loop
    m_answerLater.clear();

    // A running QThread must not be destroyed; the old one deletes itself if its
    // handler ever returns, and otherwise lives until the process exits.
    QThread *stuck = m_thread;
    connect(stuck, &QThread::finished, stuck, &QObject::deleteLater);
    stuck->quit();
    startWorker();
    startNext();
}

void HostChannel::startWorker()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("tarvik-host"));
    m_worker = new HostWorker;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &HostWorker::returned, this, &HostChannel::handlerReturned,
            Qt::QueuedConnection);
    m_thread->start();
}

} // namespace tarvik

#include "host_channel.moc"
