#include "Voxtide/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace {

constexpr char activateMessage[] = "activate\n";
constexpr char acknowledgement[] = "ok\n";

} // namespace

QString SingleInstance::socketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("voxtide"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("voxtide-%1").arg(getuid()));
}

QString SingleInstance::lockPath()
{
    return socketPath() + QStringLiteral(".lock");
}

bool SingleInstance::claim()
{
    // Held for the program's life, however long: only a holder that has ended makes a lock stale.
    lock_.setStaleLockTime(std::chrono::milliseconds::zero());
    if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError) {
        askRunningInstance();
        return false;
    }
    // Without a lock file (no writable runtime folder) the socket is the only guard left.
    if (isListening()) {
        askRunningInstance();
        return false;
    }
    // Nobody listens: a socket file left there belongs to a program that has ended.
    QLocalServer::removeServer(socketPath());
    return listen() || !askRunningInstance();
}

bool SingleInstance::listen()
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return false;
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                if (client->readLine() == activateMessage) {
                    client->write(acknowledgement);
                    client->flush();
                    emit activationRequested();
                }
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::isListening()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    return socket.waitForConnected(replyTimeoutMs);
}

bool SingleInstance::askRunningInstance()
{
    const QDeadlineTimer deadline(replyTimeoutMs);
    QLocalSocket socket;
    // The program that holds the claim may not listen yet when it has only just started.
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::sleep(connectRetryInterval);
    }
    socket.write(activateMessage);
    return socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))
        && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) && socket.readLine() == acknowledgement;
}
