/*
 * A listening socket lives on a thread of its own, and each accepted connection gets an
 * HttpConnection. That connection waits for the end of the request head and asks answerFor for the
 * response, which also records the path and head under the mutex. It then writes the status and
 * headers and pumps the body in pieces bounded by dropAfter, holdAfter and pieceDelay. resume()
 * clears holdAfter both on the stored responses and, on the listener's thread, on connections
 * already sending.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace testsupport {

// One accepted connection: reads the request line, then writes the answer piece by piece, never
// holding more than a few pieces in the socket's buffer.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* accepted, LoopbackHttpServer& owner)
        : QObject(accepted)
        , socket(accepted)
        , server(owner)
    {
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequest);
        // Without a delay, each drain of the socket's buffer refills it; with one, pump's timer
        // sets the pace instead.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (response.pieceDelay.count() == 0)
                pump();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // Sends the rest of an answer held by its holdAfter.
    void resume()
    {
        response.holdAfter.reset();
        pump();
    }

private:
    void readRequest()
    {
        // One request per connection: bytes arriving after the head are ignored.
        if (started)
            return;
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        started = true;
        // For "GET /model.bin HTTP/1.1" the split gives three parts and the path "/model.bin"; a
        // line without a space falls back to "/".
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString("/");
        // The head handed on keeps the last header's "\r\n" but not the blank line after it.
        response = server.answerFor(path, request.left(request.indexOf("\r\n\r\n") + 2));
        // A 100-byte body with dropAfter 40 gives limit 40; dropAfter 500 or none gives 100.
        limit = std::min<qint64>(response.body.size(), response.dropAfter.value_or(response.body.size()));
        QByteArray head = QString("HTTP/1.1 %1 Status\r\nContent-Type: application/octet-stream\r\n").arg(response.status).toLatin1();
        if (response.sendsLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += response.extraHeaders;
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        pump();
    }

    void pump()
    {
        if (!started || closing)
            return;
        // With holdAfter 30 and limit 40, sending stops at 30 until resume clears holdAfter.
        const qint64 end = std::min(limit, response.holdAfter.value_or(limit));
        // At most about two pieces wait in the socket's buffer; bytesWritten or the timer calls
        // pump again as they drain.
        while (sent < end && socket->bytesToWrite() < 2 * response.pieceSize) {
            const qint64 size = std::min(response.pieceSize, end - sent);
            socket->write(response.body.constData() + sent, size);
            sent += size;
            if (response.pieceDelay.count() > 0) {
                QTimer::singleShot(response.pieceDelay, this, &HttpConnection::pump);
                return;
            }
        }
        // Only reaching limit closes the connection, so a held answer stays open; with dropAfter
        // below the body size the client sees a short body, while Content-Length still gives the
        // full size.
        if (sent == limit) {
            closing = true;
            socket->disconnectFromHost(); // after what is buffered has gone out
        }
    }

    QTcpSocket* socket;
    LoopbackHttpServer& server;
    QByteArray request;
    HttpResponse response;
    bool started = false;
    bool closing = false;
    qint64 sent = 0;
    qint64 limit = 0;
};

LoopbackHttpServer::LoopbackHttpServer()
{
    thread.setObjectName("LoopbackHttpServer");
    thread.start();
    listener = new QTcpServer;
    listener->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, listener, &QObject::deleteLater);
    // Port 0 picks a free port; the blocking call returns only after listening, so port is set
    // before baseURL can be read.
    QMetaObject::invokeMethod(listener, [this] {
        listener->listen(QHostAddress::LocalHost, 0);
        port = listener->serverPort();
        QObject::connect(listener, &QTcpServer::newConnection, listener, [this] {
            while (QTcpSocket* socket = listener->nextPendingConnection())
                new HttpConnection(socket, *this);
        });
    }, Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::resume()
{
    {
        std::scoped_lock guard(mutex);
        // Clearing the stored responses keeps connections that start later from being held.
        for (HttpResponse& response : responses)
            response.holdAfter.reset();
    }
    // The accepted sockets are the listener's children, each with its connection.
    QMetaObject::invokeMethod(listener, [this] {
        // Connections live on the listener's thread, so they are resumed there.
        for (QTcpSocket* socket : listener->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
            for (QObject* child : socket->children())
                if (auto* connection = dynamic_cast<HttpConnection*>(child))
                    connection->resume();
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // When the thread finishes, the listener is deleted, and its sockets and their connections
    // with it.
    thread.quit();
    thread.wait();
}

QString LoopbackHttpServer::baseURL() const
{
    return QString("http://127.0.0.1:%1/").arg(port);
}

void LoopbackHttpServer::serve(const QString& path, HttpResponse response)
{
    std::scoped_lock guard(mutex);
    responses.insert(path, std::move(response));
}

QStringList LoopbackHttpServer::requestedPaths() const
{
    std::scoped_lock guard(mutex);
    return requests;
}

QList<QByteArray> LoopbackHttpServer::requestHeads() const
{
    std::scoped_lock guard(mutex);
    return heads;
}

HttpResponse LoopbackHttpServer::answerFor(const QString& path, const QByteArray& head)
{
    std::scoped_lock guard(mutex);
    requests.append(path);
    heads.append(head);
    // An unknown path still counts as requested and gets 404 with the body "Not Found".
    return responses.value(path, HttpResponse{.status = 404, .body = "Not Found"});
}

} // namespace testsupport
