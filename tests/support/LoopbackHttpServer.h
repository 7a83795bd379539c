#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <mutex>
#include <optional>

class QTcpServer;

namespace testsupport {

// How the server answers one path.
struct HttpResponse {
    int status = 200;
    QByteArray body;
    bool sendsLength = true;              // a Content-Length header
    std::optional<qint64> dropAfter = std::nullopt; // close the connection after this many body bytes
    std::optional<qint64> holdAfter = std::nullopt; // send no more after this many body bytes until resume()
    std::chrono::milliseconds pieceDelay{0}; // pause between pieces of the body
    qint64 pieceSize = 1 << 20;
    QByteArray extraHeaders = {}; // further header lines, each ending in "\r\n"
};

// A small HTTP/1.1 server on 127.0.0.1 serving from a thread of its own, one answer per
// connection. Paths without an answer get 404.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>/"
    QString baseURL() const;
    // path like "/ggml-base.bin"; any thread.
    void serve(const QString& path, HttpResponse response);
    // Lets every answer held by its holdAfter go on to its end; any thread.
    void resume();
    // The paths asked for so far, in order; any thread.
    QStringList requestedPaths() const;
    // The head of each request so far (its request line and header lines, each ending in "\r\n"), in
    // order; any thread.
    QList<QByteArray> requestHeads() const;

private:
    friend class HttpConnection;
    HttpResponse answerFor(const QString& path, const QByteArray& head);

    QThread thread;
    QTcpServer* listener = nullptr; // lives on thread
    quint16 port = 0;
    mutable std::mutex mutex;
    QMap<QString, HttpResponse> responses;
    QStringList requests;
    QList<QByteArray> heads;
};

} // namespace testsupport
