#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 that plays an outside service (the AI
// service, the geocoder, the tile server) from a script of answers, and records
// every request it gets so tests can check headers, paths and bodies.
class QTcpSocket;

class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<Header> headers; // in the order received, names as sent
        QByteArray body;

        QByteArray header(const QByteArray &name) const; // case-insensitive
    };

    struct Response
    {
        int status = 200;
        QByteArray reason; // reason phrase; "Status" when empty
        QList<Header> headers;
        QByteArray body;
        bool dropConnection = false; // close the socket without answering
        bool neverAnswer = false;    // keep the socket open and silent
        // Send `body` again and again as fast as it is read, with no length and no
        // end: a server that would fill the client's memory.
        bool endless = false;

        static Response json(const QByteArray &body, int status = 200);
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    // Listens on a free loopback port; the base URL is then url().
    bool listen();
    QUrl url() const;

    // Answers are used in order; once the script is empty the handler answers,
    // and without a handler the server replies 404.
    void enqueue(const Response &response);
    void setHandler(std::function<Response(const Request &)> handler);
    // Answers `method` on `path` (the target without its query) before the
    // script and the handler. Such requests are kept apart in routedRequests(),
    // so the script and requests() stay those of the service a test plays.
    void route(const QByteArray &method, const QByteArray &path,
               std::function<Response(const Request &)> handler);

    const QList<Request> &requests() const { return m_requests; }
    const QList<Request> &routedRequests() const { return m_routedRequests; }
    // Bytes sent of endless bodies so far, and how many endless answers are still open.
    qint64 endlessBytesSent() const { return m_endlessBytes; }
    int endlessOpen() const { return m_endlessOpen; }

Q_SIGNALS:
    void requestReceived();

private:
    void onConnection();
    void startEndless(QTcpSocket *socket, const QByteArray &chunk);

    QTcpServer m_server;
    QList<Response> m_script;
    std::function<Response(const Request &)> m_handler;
    QList<Request> m_requests;
    QList<Request> m_routedRequests;
    QMap<QPair<QByteArray, QByteArray>, std::function<Response(const Request &)>> m_routes;
    qint64 m_endlessBytes = 0;
    int m_endlessOpen = 0;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
