#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>

class DownloadDelegate;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// One plain GET whose body streams into a temporary file in a given folder. It lives on its
// session's thread and reports there to its delegate: progress for every piece written, the
// finished file (which is removed once the delegate returns, so the delegate moves it), and the end
// of the task with the failure if there was one. A cancelled task ends with the cancel code.
class DownloadTask : public QObject {
    Q_OBJECT
public:
    // URLSession's default idle limit: a transfer that receives nothing for this long fails.
    static constexpr int idleTimeoutMs = 60'000;
    // Pieces of the body are copied to the file through one buffer of this size.
    static constexpr qsizetype receiveBufferSize = 1 << 20;

    DownloadTask(quint64 taskIdentifier, QUrl url, std::filesystem::path temporaryFolder, DownloadDelegate& delegate);
    ~DownloadTask() override;

    quint64 taskIdentifier() const { return identifier; }

    // Any thread: start the transfer, or stop it.
    void resume();
    void cancel();

private:
    void start();
    void receive();
    void finish();
    std::optional<int> httpStatusCode() const;
    // The announced length of the body, -1 when none was announced.
    qint64 expectedLength() const;
    // Whether the whole announced body was written (true when no length was announced).
    bool isComplete() const;

    const quint64 identifier;
    const QUrl url;
    const std::filesystem::path temporaryFolder;
    DownloadDelegate& delegate;
    QNetworkAccessManager* network = nullptr; // child of this, made on the session's thread
    QNetworkReply* reply = nullptr;           // child of network
    std::unique_ptr<QTemporaryFile> file;
    QByteArray buffer;
    qint64 totalBytesWritten = 0;
    QString fileError; // the system's reason when writing the body failed
};
