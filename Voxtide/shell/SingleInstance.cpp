#include "Voxtide/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <unistd.h>

namespace {

constexpr char activateMessage[] = "activate\n";
constexpr char acknowledgement[] = "ok\n";

QString lockProblem(QLockFile::LockError error)
{
    if (error == QLockFile::PermissionError)
        return QStringLiteral("permission denied");
    const QString folder = QFileInfo(SingleInstance::lockPath()).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("there is no folder %1").arg(folder);
    return QStringLiteral("an unknown error");
}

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

std::expected<SingleInstance::Claim, QString> SingleInstance::claim()
{
    // Held for the program's life, however long: only a holder that has ended makes a lock stale.
    lock_.setStaleLockTime(std::chrono::milliseconds::zero());
    const QDeadlineTimer deadline(replyTimeoutMs);
    for (;;) {
        if (lock_.tryLock(0)) {
            // The lock is this program's: a socket file left there belongs to a program that has
            // ended. Should listening fail, the lock still keeps later starts out; they only cannot
            // hand over.
            QLocalServer::removeServer(socketPath());
            listen();
            return Claim::claimed;
        }
        // Without the lock nothing would keep a second start out.
        if (lock_.error() != QLockFile::LockFailedError)
            return std::unexpected(QStringLiteral("Voxtide cannot take its lock file %1 (%2), which keeps it to one copy per session.")
                    .arg(lockPath(), lockProblem(lock_.error())));
        // The holder does not listen yet when it has only just started, and no longer once it
        // quits: it either listens or gives the claim up soon.
        const Claim asked = askRunningInstance(deadline);
        if (asked != Claim::unreachable || deadline.hasExpired())
            return asked;
        QThread::sleep(connectRetryInterval);
    }
}

void SingleInstance::stopListening()
{
    server_.close();
}

void SingleInstance::release()
{
    stopListening();
    lock_.unlock();
}

void SingleInstance::listen()
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return;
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
}

SingleInstance::Claim SingleInstance::askRunningInstance(const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return Claim::unreachable;
    socket.write(activateMessage);
    if (socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))
        && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())) && socket.readLine() == acknowledgement)
        return Claim::handedOver;
    // Still connected, the request waits in the socket for a holder that answers late; a holder
    // that closed the connection unanswered was quitting.
    return socket.state() == QLocalSocket::ConnectedState ? Claim::unanswered : Claim::unreachable;
}
