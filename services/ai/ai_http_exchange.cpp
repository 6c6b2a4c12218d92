/*
 * Sends one request and waits for it to finish, time out, outgrow its cap or be aborted. After the
 * wait the outcomes are tested in a fixed order: time limit, size, abort, connection failure. The
 * first that applies is thrown as its own message, and only a reply that passes them all is copied
 * into an Answer.
 */
#include "services/ai/ai_http_exchange.h"

#include "services/platform/capped_reply.h"

#include <QCoroNetworkReply>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace tarvik {

namespace {

// The service phrase is written for the middle of a sentence, but the time limit message starts
// with it.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString timeLimitText(std::chrono::milliseconds timeout)
{
    // Whole minutes are shown as such: 120000 ms gives "2 minutes", 90000 ms gives "90 seconds".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return seconds % 60 == 0 && seconds > 0 ? QStringLiteral("%1 minutes").arg(seconds / 60)
                                            : QStringLiteral("%1 seconds").arg(seconds);
}

} // namespace

std::runtime_error AiHttpExchange::unreadable(const QString &detail)
{
    return std::runtime_error(
        QStringLiteral("The AI service sent an answer that could not be read (%1)")
            .arg(detail)
            .toStdString());
}

QCoro::Task<AiHttpExchange::Answer> AiHttpExchange::run(QNetworkRequest request,
                                                         std::optional<QByteArray> body,
                                                         qint64 maxBytes,
                                                         std::chrono::milliseconds timeout,
                                                         std::stop_token abort, QString service)
{
    // A redirect therefore comes back to the caller as an ordinary answer with its 3xx status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The order of these locals matters, as they are destroyed in reverse: first the stop
    // callback, so that no abort reaches a deleted reply, then the reply, then its manager.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(body ? manager.post(request, *body)
                                              : manager.get(request));
    CappedReply::limit(reply.get(), maxBytes);
    // Queued: the abort may be requested from inside a slot of this very reply.
    std::stop_callback onAbort(abort, [r = reply.get()] {
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    });

    // Named task: GCC 12 mishandles temporaries that live across a co_await.
    auto replyWaiter = qCoro(reply.get());
    QCoro::Task<bool> waiting = replyWaiter.waitForFinished(timeout);
    const bool finished = co_await waiting;
    if (!finished) {
        reply->abort();
        throw std::runtime_error(QStringLiteral("%1 did not answer within %2")
                                     .arg(capitalized(service), timeLimitText(timeout))
                                     .toStdString());
    }
    if (CappedReply::tooLarge(reply.get()))
        throw unreadable(QStringLiteral("the answer is too large"));
    // Tested before the reply's error, because an aborted reply carries one too and would be
    // reported as a service that could not be reached.
    if (abort.stop_requested())
        throw std::runtime_error("The request to the AI service was stopped");

    const QNetworkReply::NetworkError error = reply->error();
    // A refused connection has error 1 and no status, so it throws. A 404 has error 203 and a
    // status, so it is returned as an answer.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Codes below 200 are failures of the connection itself (refused, closed,
    // TLS); an HTTP status with a content or server error code is still an answer.
    if (!status.isValid() || (error != QNetworkReply::NoError && error < 200)) {
        throw std::runtime_error(QStringLiteral("Could not reach %1: %2")
                                     .arg(service, reply->errorString())
                                     .toStdString());
    }
    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->read(maxBytes);
    answer.contentType = reply->rawHeader("content-type");
    answer.retryAfter = reply->rawHeader("retry-after");
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    co_return answer;
}

} // namespace tarvik
