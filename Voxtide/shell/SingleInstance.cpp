#include "Voxtide/shell/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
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

bool SingleInstance::claim()
{
    if (askRunningInstance())
        return false;
    // Nobody answers: whatever socket file is left belongs to a program that has ended.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return !askRunningInstance();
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

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(replyTimeoutMs))
        return false;
    socket.write(activateMessage);
    return socket.waitForBytesWritten(replyTimeoutMs) && socket.waitForReadyRead(replyTimeoutMs)
        && socket.readLine() == acknowledgement;
}
