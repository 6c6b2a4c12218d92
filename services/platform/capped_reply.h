#pragma once

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtGlobal>

#include <chrono>

namespace tarvik {

// Bounds what a network reply may bring in, while it is read: a body larger than
// `maxBytes` (announced or arriving) aborts the connection, and so does a reply not
// finished by `deadline` (a body that never ends resets Qt's transfer timeout with
// every byte). Qt's own buffer is kept to twice the cap, so an endless or huge body
// never costs much more memory than an allowed one. Every network call of Tarvik that reads a
// body from outside goes through it.
//
// Defined here in the header: the core library links no network module, and only
// the parts that do (the map, the AI service, the host's geocoder) use it.
class CappedReply
{
public:
    static void limit(QNetworkReply *reply, qint64 maxBytes,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(0))
    {
        // Qt's buffer is bounded, but with room to spare: its HTTP layer stops handing
        // on data a block short of a full buffer, so a buffer of the cap's own size
        // never went past the cap, and an endless body ran on until the deadline.
        reply->setReadBufferSize(2 * maxBytes + 1);
        const auto check = [reply, maxBytes] {
            bool known = false;
            const qint64 announced =
                reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if ((known && announced > maxBytes) || reply->bytesAvailable() > maxBytes)
                abortFor(reply, tooLargeProperty);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
        if (deadline.count() > 0) {
            auto *timer = new QTimer(reply);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, reply,
                             [reply] { abortFor(reply, deadlineProperty); });
            timer->start(deadline);
        }
    }

    // Whether limit() aborted the reply for its size, or for its deadline.
    static bool tooLarge(const QNetworkReply *reply)
    {
        return reply->property(tooLargeProperty).toBool();
    }
    static bool pastDeadline(const QNetworkReply *reply)
    {
        return reply->property(deadlineProperty).toBool();
    }

private:
    static constexpr const char *tooLargeProperty = "tarvikTooLarge";
    static constexpr const char *deadlineProperty = "tarvikPastDeadline";

    static void abortFor(QNetworkReply *reply, const char *property)
    {
        if (reply->isFinished())
            return;
        reply->setProperty(property, true);
        reply->abort();
    }
};

} // namespace tarvik
