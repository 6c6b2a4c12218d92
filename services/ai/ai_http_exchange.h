#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <stop_token>

namespace tarvik {

// One request to an AI service and its whole answer, as every provider makes it:
// a client of its own (so the provider may go while the request runs), no
// redirects (a key belongs to the address it was given for), the body capped
// while it arrives, a time limit, and an abort the caller may ask for. Failures
// of the exchange itself raise std::runtime_error with a text fit to show, naming
// the service as `service` ("the AI service at http://127.0.0.1:11434"); an HTTP
// status, whatever it is, is an answer.
class AiHttpExchange
{
public:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QByteArray retryAfter;
        QString reason; // the status line's phrase
    };

    // A POST of `body`, or a GET without one.
    static QCoro::Task<Answer> run(QNetworkRequest request, std::optional<QByteArray> body,
                                   qint64 maxBytes, std::chrono::milliseconds timeout,
                                   std::stop_token abort, QString service);

    // "The AI service sent an answer that could not be read (<detail>)".
    static std::runtime_error unreadable(const QString &detail);
};

} // namespace tarvik
