/*
 * Accepts connections on a loopback port, gathers bytes until a whole request has arrived, records
 * it and writes one scripted answer. A matching route answers first, then the next queued
 * response, then the handler, then a plain 404. The chosen Response also decides how the exchange
 * ends: a full reply and close, silence, an abrupt close, or an endless body fed as the client
 * reads. Everything runs on signals, so the event loop must turn for a request to be served, and
 * listen() must succeed before url() is of use.
 */
#include "support/loopback_http_server.h"

#include <QTcpSocket>

QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        // The first match wins when a name is repeated. An absent header and one with an empty
        // value both come back empty.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(const QByteArray &body, int status)
{
    Response r;
    r.status = status;
    r.headers.append(Header(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")));
    r.body = body;
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so url() can only be built once this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LoopbackHttpServer::enqueue(const Response &response)
{
    m_script.append(response);
}

void LoopbackHttpServer::setHandler(std::function<Response(const Request &)> handler)
{
    m_handler = std::move(handler);
}

void LoopbackHttpServer::route(const QByteArray &method, const QByteArray &path,
                               std::function<Response(const Request &)> handler)
{
    // A second route for the same method and path replaces the first.
    m_routes.insert({method, path}, std::move(handler));
}

void LoopbackHttpServer::startEndless(QTcpSocket *socket, const QByteArray &chunk)
{
    ++m_endlessOpen;
    // Keeps a little in flight, so what was sent is about what the client took.
    const auto feed = [this, socket, chunk] {
        // Stops once four chunks are queued, and bytesWritten calls it again as they drain. With
        // 65536-byte chunks about 262144 bytes wait at a time. Bytes are counted when queued, not
        // when the client reads them.
        while (socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
            m_endlessBytes += chunk.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, feed);
    connect(socket, &QTcpSocket::disconnected, this, [this] { --m_endlessOpen; });
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket] { socket->abort(); });
    feed();
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A request may come in several pieces. The lambda shares this buffer across its calls,
        // one buffer per connection, and parses again from the start at each piece.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            qsizetype contentLength = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Skips lines with no colon or with nothing before it.
                if (colon <= 0)
                    continue;
                Header h{line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
                if (h.first.compare("content-length", Qt::CaseInsensitive) == 0)
                    contentLength = h.second.toLongLong();
                request.headers.append(h);
            }
            // The 4 is the blank line's CR LF CR LF. With the headers ending at 100 and a length
            // of 20, nothing is answered before 124 bytes are in.
            if (buffer->size() < headerEnd + 4 + contentLength)
                return; // wait for the rest of the body
            request.body = buffer->mid(headerEnd + 4, contentLength);
            buffer->clear();

            Response response;
            const QByteArray path = request.target.left(request.target.indexOf('?'));
            const auto route = m_routes.constFind({request.method, path});
            if (route != m_routes.cend()) {
                m_routedRequests.append(request);
                response = (*route)(request);
            } else {
                m_requests.append(request);
                if (!m_script.isEmpty())
                    response = m_script.takeFirst();
                else if (m_handler)
                    response = m_handler(request);
                else
                    response.status = 404;
            }
            // Comes after the request is recorded and before anything is sent, and also for
            // requests that are dropped or left unanswered.
            Q_EMIT requestReceived();

            if (response.neverAnswer)
                return;
            if (response.dropConnection) {
                socket->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " "
                             + (response.reason.isEmpty() ? QByteArray("Status") : response.reason)
                             + "\r\n";
            for (const Header &h : response.headers)
                out += h.first + ": " + h.second + "\r\n";
            if (response.endless) {
                out += "Connection: close\r\n\r\n";
                socket->write(out);
                // An empty chunk would make the feeding limit 0 and nothing would ever be sent, so
                // an empty body is replaced by filler.
                startEndless(socket, response.body.isEmpty() ? QByteArray(65536, 'x')
                                                             : response.body);
                return;
            }
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += response.body;
            socket->write(out);
            // Closes only after the queued bytes are written, unlike abort() above, which discards
            // them.
            socket->disconnectFromHost();
        });
    }
}
