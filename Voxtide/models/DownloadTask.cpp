#include "Voxtide/models/DownloadTask.h"

#include "Voxtide/models/DownloadDelegate.h"
#include "Voxtide/models/DownloadError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int partialContent = 206;

bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode <= 299; }

// The request asks for no range: part of the file, however it is labelled, is not the file.
bool isWholeFile(int statusCode) { return isSuccess(statusCode) && statusCode != partialContent; }

// Writes all of data to the descriptor. A short write (a full disk) is followed by another, whose
// failure gives the system's reason; QFile would report a short write as "Unknown error".
std::optional<QString> writeAll(int descriptor, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<std::size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        data += written;
        size -= written;
    }
    return std::nullopt;
}

} // namespace

DownloadTask::DownloadTask(quint64 taskIdentifier, QUrl address, std::filesystem::path folder, DownloadDelegate& taskDelegate)
    : identifier(taskIdentifier)
    , url(std::move(address))
    , temporaryFolder(std::move(folder))
    , delegate(taskDelegate)
    , buffer(receiveBufferSize, Qt::Uninitialized)
{
}

DownloadTask::~DownloadTask() = default;

void DownloadTask::resume()
{
    QMetaObject::invokeMethod(this, &DownloadTask::start, Qt::QueuedConnection);
}

void DownloadTask::cancel()
{
    QMetaObject::invokeMethod(this, [this] {
        if (reply != nullptr)
            reply->abort(); // finish() reports the cancel
    }, Qt::QueuedConnection);
}

void DownloadTask::start()
{
    const QString pattern = QString::fromStdString((temporaryFolder / ".download-XXXXXX").string());
    file = std::make_unique<QTemporaryFile>(pattern);
    if (!file->open()) {
        delegate.didCompleteWithError(*this, DownloadError{DownloadError::networkDomain,
            QNetworkReply::UnknownNetworkError, file->errorString()});
        file.reset();
        return;
    }
    network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(idleTimeoutMs);
    // The file as it is on the server: the network layer would otherwise unpack a compressed answer
    // itself, and a compression bomb or a damaged stream would end as a short or garbled file.
    request.setRawHeader("Accept-Encoding", "identity");
    reply = network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, &DownloadTask::receive);
    connect(reply, &QNetworkReply::finished, this, &DownloadTask::finish);
}

std::optional<int> DownloadTask::httpStatusCode() const
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

void DownloadTask::receive()
{
    // A refusal's body is of no use, nor is part of the file: only a whole answer is kept.
    const std::optional<int> status = httpStatusCode();
    if (!status || !isWholeFile(*status) || !fileError.isEmpty()) {
        reply->skip(reply->bytesAvailable());
        return;
    }
    qint64 written = 0;
    while (reply->bytesAvailable() > 0) {
        const qint64 size = reply->read(buffer.data(), buffer.size());
        if (size <= 0)
            break;
        if (const std::optional<QString> error = writeAll(file->handle(), buffer.constData(), size)) {
            fileError = *error;
            reply->abort();
            return;
        }
        written += size;
    }
    if (written == 0)
        return;
    totalBytesWritten += written;
    delegate.didWriteData(*this, written, totalBytesWritten, expectedLength());
}

qint64 DownloadTask::expectedLength() const
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

bool DownloadTask::isComplete() const
{
    return expectedLength() < 0 || expectedLength() == totalBytesWritten;
}

void DownloadTask::finish()
{
    const QString temporaryPath = file->fileName();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const std::optional<int> status = httpStatusCode();
    const bool complete = isComplete();
    reply->deleteLater();
    reply = nullptr;

    std::optional<DownloadError> failure;
    if (!fileError.isEmpty()) {
        failure = DownloadError{DownloadError::networkDomain, QNetworkReply::UnknownNetworkError, fileError};
    } else if (error == QNetworkReply::OperationCanceledError) {
        failure = DownloadError{DownloadError::networkDomain, DownloadError::cancelledCode, "cancelled"};
    } else if (status == partialContent) {
        failure = DownloadError{DownloadError::networkDomain, QNetworkReply::ProtocolFailure,
            "The server sent only part of the file"};
    } else if (status && isSuccess(*status) && error == QNetworkReply::NoError && !complete) {
        // The network layer can report a body cut short as finished (after resending the request
        // on a dropped connection): a file shorter than announced is never taken for the model.
        failure = DownloadError{DownloadError::networkDomain, QNetworkReply::RemoteHostClosedError,
            "Connection closed before the whole file arrived"};
    } else if (status && (error == QNetworkReply::NoError || !isSuccess(*status))) {
        // A refusal goes to the delegate too: its status decides, whatever error the network layer
        // derived from it.
        file->close();
        delegate.didFinishDownloadingTo(*this, temporaryPath.toStdString(), status);
    } else {
        // Also a content error of a successful answer: what arrived is not the file.
        failure = DownloadError{DownloadError::networkDomain, static_cast<int>(error), errorText};
    }
    file.reset(); // removes what the delegate did not move away
    delegate.didCompleteWithError(*this, failure);
}
