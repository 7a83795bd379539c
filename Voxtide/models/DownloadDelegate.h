#pragma once

#include "Voxtide/models/DownloadError.h"
#include "Voxtide/models/ExpectedFile.h"
#include "Voxtide/models/WhisperModelInfo.h"

#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class DownloadTask;
class ModelManager;

// Receives one transfer's reports on its session's thread, moves the finished file into place there,
// and hands every outcome to the manager on the GUI thread. Reports of a transfer that is no longer
// the model's running one (cancelled, or replaced by a new one) are dropped on arrival there.
class DownloadDelegate {
public:
    static constexpr const char* notAModelDescription = "The downloaded file is not a Whisper model";
    static constexpr const char* notTheExpectedFileDescription = "The downloaded file is not the expected model (size or SHA-1 differs)";

    // With an expected file, the download counts only when its size and SHA-1 match it.
    DownloadDelegate(QPointer<ModelManager> modelManager, QString filenameBase, std::filesystem::path destinationURL,
        bool isEncoderZip, WhisperModelInfo originalModelInfo, std::optional<ExpectedFile> expectedFile = std::nullopt);

    // Session thread. totalBytesExpectedToWrite is 0 or less when the server sent no length.
    void didWriteData(const DownloadTask& task, qint64 bytesWritten, qint64 totalBytesWritten, qint64 totalBytesExpectedToWrite);
    // Session thread. location is removed once this returns. httpStatusCode is none for an answer
    // that is not HTTP.
    void didFinishDownloadingTo(const DownloadTask& task, const std::filesystem::path& location, std::optional<int> httpStatusCode);
    // Session thread. No error after a finished file or a refusal, the cancel code after a cancel.
    void didCompleteWithError(const DownloadTask& task, const std::optional<DownloadError>& error);

private:
    void reportWhileActive(const DownloadTask& task, std::function<void(ModelManager&)> report) const;
    void reportError(const DownloadTask& task, DownloadError error) const;

    const QPointer<ModelManager> modelManager; // weak: the manager ends every session before it goes
    const QString filenameBase;
    const std::filesystem::path destinationURL;
    const bool isEncoderZip;
    const WhisperModelInfo originalModelInfo;
    const std::optional<ExpectedFile> expectedFile;
};
