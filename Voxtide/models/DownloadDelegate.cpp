/*
 * Checks each finished transfer on the session's thread and moves it into place there. The checks
 * run in order: the HTTP status, then the expected size and SHA-1 when one is given, then the
 * model header for a plain model file. Progress, the moved file and every failure go to the
 * manager through reportWhileActive, queued to the manager's thread. Each queued report carries
 * copies of this delegate's fields, so it never reads the delegate when it runs. A report is
 * dropped on arrival unless the manager still counts this task identifier as the stem's running
 * transfer.
 */
#include "Voxtide/models/DownloadDelegate.h"

#include "Voxtide/models/DownloadTask.h"
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/Console.h"

#include <QCryptographicHash>
#include <QFile>
#include <array>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;
using platform::Console;

namespace {

// The first four bytes of every model file whisper.cpp loads: the number 0x67676d6c ("ggml"),
// little-endian.
constexpr std::array<char, 4> ggmlMagic = {'l', 'm', 'g', 'g'};

bool isGgmlModelFile(const fs::path& file)
{
    // A file shorter than the header fails the read, so it counts as no model.
    std::array<char, ggmlMagic.size()> head{};
    std::ifstream input(file, std::ios::binary);
    return input.read(head.data(), head.size()) && head == ggmlMagic;
}

bool isExpectedFile(const fs::path& file, const ExpectedFile& expected)
{
    std::error_code error;
    // A size that cannot be read counts as a mismatch, so the hash is never computed then.
    if (fs::file_size(file, error) != static_cast<std::uintmax_t>(expected.size) || error)
        return false;
    QFile input(QString::fromStdString(file.string()));
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    // The file is hashed as it streams in, and the hex digest is compared in lower case. A file
    // that cannot be opened fails.
    return input.open(QIODevice::ReadOnly) && sha1.addData(&input) && sha1.result().toHex() == expected.sha1.toLower();
}

} // namespace

DownloadDelegate::DownloadDelegate(QPointer<ModelManager> manager, QString stem, fs::path destination,
    bool encoderZip, WhisperModelInfo model, std::optional<ExpectedFile> expected)
    : modelManager(std::move(manager))
    , filenameBase(std::move(stem))
    , destinationURL(std::move(destination))
    , isEncoderZip(encoderZip)
    , originalModelInfo(std::move(model))
    , expectedFile(std::move(expected))
{
}

void DownloadDelegate::reportWhileActive(const DownloadTask& task, std::function<void(ModelManager&)> report) const
{
    // Once the manager is gone, nothing is queued at all.
    if (!modelManager)
        return;
    // The manager is the context: a report still queued when it goes is dropped with it.
    ModelManager* manager = modelManager.data();
    // The lambda captures only copies and the manager's pointer. It is checked against the active
    // transfer on arrival, so a cancelled or replaced transfer's late report changes nothing.
    QMetaObject::invokeMethod(manager, [manager, stem = filenameBase, taskIdentifier = task.taskIdentifier(), report = std::move(report)] {
        if (manager->isActiveTransfer(stem, taskIdentifier))
            report(*manager);
    }, Qt::QueuedConnection);
}

void DownloadDelegate::reportError(const DownloadTask& task, DownloadError error) const
{
    reportWhileActive(task, [stem = filenameBase, destination = destinationURL, error = std::move(error)](ModelManager& manager) {
        // Already on the GUI thread, queued behind this transfer's earlier reports.
        manager.recordDownloadError(stem, destination, error);
    });
}

void DownloadDelegate::didWriteData(const DownloadTask& task, qint64, qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite)
{
    // With no announced length no fraction exists, so no progress is reported at all.
    if (totalBytesExpectedToWrite <= 0)
        return;
    // For example, 50 MB written of an announced 200 MB gives 0.25.
    const double progress = static_cast<double>(totalBytesWritten) / static_cast<double>(totalBytesExpectedToWrite);
    const QString status = isEncoderZip ? ModelManager::downloadingEncoderStatus : ModelManager::downloadingModelStatus;
    reportWhileActive(task, [stem = filenameBase, status, progress](ModelManager& manager) {
        manager.updateDownloadState(stem, status, progress, false);
    });
}

void DownloadDelegate::didFinishDownloadingTo(const DownloadTask& task, const fs::path& location, std::optional<int> httpStatusCode)
{
    // Without a status (not HTTP) the answer is judged by its content alone. A 404, for example,
    // ends here as a server error whose code is 404.
    if (httpStatusCode && (*httpStatusCode < 200 || *httpStatusCode > 299)) {
        reportError(task, DownloadError{DownloadError::serverDomain, *httpStatusCode,
            QString("Server error: HTTP %1").arg(*httpStatusCode)});
        return;
    }
    // Whatever a successful answer holds (an error page, a compressed stream) never becomes the model.
    if (expectedFile && !isExpectedFile(location, *expectedFile)) {
        reportError(task, DownloadError::manager(notTheExpectedFileDescription));
        return;
    }
    // An encoder archive is not a model file, so only plain model downloads need the header check.
    if (!isEncoderZip && !isGgmlModelFile(location)) {
        reportError(task, DownloadError::manager(notAModelDescription));
        return;
    }
    std::error_code error;
    // The destination's folder may not exist yet. Any earlier file or folder at the destination is
    // removed, so the rename always replaces it.
    fs::create_directories(destinationURL.parent_path(), error);
    if (std::error_code probe; !error && fs::exists(destinationURL, probe))
        fs::remove_all(destinationURL, error);
    if (!error)
        fs::rename(location, destinationURL, error);
    if (error) {
        const QString description = QString::fromStdString(error.message());
        Console::printLine("Error moving downloaded file to " + destinationURL.string() + ": " + description.toStdString());
        // The same failure goes both to the log and to the manager, whose view shows its
        // description.
        reportError(task, DownloadError{"std::filesystem", error.value(), description});
        return;
    }
    Console::printLine("File moved successfully to " + destinationURL.string());
    // The success is queued after this transfer's earlier progress reports, so the manager sees it
    // last.
    reportWhileActive(task, [stem = filenameBase, destination = destinationURL, encoderZip = isEncoderZip, model = originalModelInfo](ModelManager& manager) {
        manager.handleDownloadSuccess(stem, destination, encoderZip, model);
    });
}

void DownloadDelegate::didCompleteWithError(const DownloadTask& task, const std::optional<DownloadError>& error)
{
    // No error follows a finished file, already reported above, and a cancel is no failure. Both
    // are left unreported.
    if (!error || error->code == DownloadError::cancelledCode)
        return;
    reportError(task, *error);
}
