#pragma once

#include "Voxtide/models/DownloadError.h"
#include "Voxtide/models/ExpectedFile.h"
#include "Voxtide/models/ModelDisplayStatus.h"
#include "Voxtide/models/WhisperModelInfo.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class DownloadSession;
class DownloadTask;

// The speech models: the catalogue, the models folder, each model's status, the selected model
// and its resolution to a model file (falling back to the shipped "tiny"), downloads with
// progress, encoder extraction, cancel and deletion.
//
// Threads: currentModelPaths(), the models folder and the catalogue may be used from any thread.
// Everything else runs on the GUI thread, which alone writes the published tables; transfers report
// from their session's own thread, extraction runs on a worker thread, and both hand their results
// to the GUI thread.
class ModelManager : public QObject {
    Q_OBJECT
public:
    // The public folder of whisper.cpp's ggml models and their zipped encoders.
    static constexpr const char* defaultBaseDownloadURL = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";
    // The shipped model's file, as whisper.cpp's model list gives it; the build's fetch step reads
    // these two lines too.
    static constexpr qint64 shippedModelSize = 77'691'713;
    static constexpr const char* shippedModelSHA1 = "bd577a113a864445d4c299885e0cb97d4ba92b5f";

    struct Options {
        QString baseDownloadURL = defaultBaseDownloadURL; // ends with "/"
        bool withEncoders = false; // whisper.cpp uses no separate encoder on Linux
        // What a download of the shipped model must be; tests serve a small file of their own.
        ExpectedFile shippedModel = {shippedModelSize, shippedModelSHA1};
    };

    // The program's instance, made on first use by whichever thread asks first; never destroyed.
    static ModelManager& shared();

    // A separate manager (tests and benchmarks); the program uses shared().
    ModelManager();
    explicit ModelManager(Options options);
    ~ModelManager() override;

    // "quillfern_scribe/Models" in the user's data folder; made (with its parents) when create is on.
    static std::optional<std::filesystem::path> modelsDirectory(bool create);
    // "voxtide" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), where the build keeps
    // the shipped model and a download of it lands; made (with its parents) when create is on.
    static std::optional<std::filesystem::path> shippedModelCacheFolder(bool create);
    static QString modelFileName(const QString& filenameBase) { return filenameBase + ".bin"; }
    static QString encoderFolderName(const QString& filenameBase) { return filenameBase + "-encoder.mlmodelc"; }
    static QString encoderArchiveName(const QString& filenameBase) { return filenameBase + "-encoder.mlmodelc.zip"; }

    // Published fields. models never changes after creation; the tables are keyed by filenameBase
    // and are read and written on the GUI thread only.
    const std::vector<WhisperModelInfo>& models() const { return models_; }
    const QMap<QString, QString>& downloadState() const { return downloadState_; }
    const QMap<QString, double>& downloadProgress() const { return downloadProgress_; }
    const QMap<QString, QString>& downloadErrors() const { return downloadErrors_; }

    // The stored choice (settings key "selectedModelName", default "tiny"); any thread.
    QString selectedModelName() const;
    const QString& baseDownloadURL() const { return baseDownloadURL_; }

    // GUI thread.
    ModelDisplayStatus displayStatus(const WhisperModelInfo& model) const;
    void selectModel(const QString& name);
    // The model's diskSize(), measured on a worker thread: the walk through an encoder folder can
    // take seconds. Any thread.
    QFuture<std::optional<std::int64_t>> measureDiskSize(const WhisperModelInfo& model);

    // The selected model's file and encoder folder, or the shipped model's when the selected one is
    // not usable; any thread.
    std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>> currentModelPaths() const;

    // GUI thread.
    void downloadModel(const WhisperModelInfo& model);
    void downloadEncoder(const WhisperModelInfo& model);
    void cancelDownload(const WhisperModelInfo& model);
    void deleteModel(const WhisperModelInfo& model);
    void handleDownloadSuccess(const QString& filenameBase, const std::filesystem::path& destinationURL,
        bool isEncoderZip, const WhisperModelInfo& model);
    void unzipEncoder(const std::filesystem::path& archiveURL, const WhisperModelInfo& model);

    // Any thread; the effect happens on the GUI thread (the error handler always later, queued).
    void handleDownloadError(const QString& filenameBase, std::optional<std::filesystem::path> fileURL, DownloadError error);
    void updateDownloadState(const QString& filenameBase, const QString& status, std::optional<double> progress, bool keepProgress);
    void clearDownloadState(const QString& filenameBase);

    static constexpr const char* downloadingModelStatus = "Downloading Model...";
    static constexpr const char* downloadingEncoderStatus = "Downloading Encoder...";
    static constexpr const char* extractingEncoderStatus = "Extracting Encoder...";

signals:
    // One per published table, on every write; changed() after each operation that wrote them.
    void downloadStateChanged();
    void downloadProgressChanged();
    void downloadErrorsChanged();
    void changed();

private:
    friend class DownloadDelegate;

    // Whether taskIdentifier is still the model's running transfer: reports of a cancelled or
    // replaced transfer that were already on their way are dropped with this.
    bool isActiveTransfer(const QString& filenameBase, quint64 taskIdentifier) const;
    // A transfer or an extraction of the model is under way.
    bool isDownloadProcessActive(const QString& filenameBase) const;
    void startTransfer(const WhisperModelInfo& model, const QUrl& url, const std::filesystem::path& destination,
        bool isEncoderZip, std::optional<ExpectedFile> expectedFile = std::nullopt);
    void forgetTransfer(const QString& filenameBase);
    // The error handler's body, GUI thread.
    void recordDownloadError(const QString& filenameBase, const std::optional<std::filesystem::path>& fileURL, const DownloadError& error);
    void finishExtraction(const QString& filenameBase, const std::filesystem::path& encoderFolder, bool succeeded);
    void onMainThread(std::function<void()> work);

    QMap<QString, QString> downloadState_;
    QMap<QString, double> downloadProgress_;
    QMap<QString, QString> downloadErrors_;
    QString baseDownloadURL_;
    ExpectedFile shippedModel_;
    QMap<QString, DownloadTask*> activeDownloads;     // owned by their sessions
    QMap<QString, DownloadSession*> activeSessions;   // owned by this object (Qt parent)
    std::vector<WhisperModelInfo> models_;
    QSet<QString> extractingModels; // GUI thread
    quint64 nextTaskIdentifier = 1;
    QThreadPool diskPool; // extractions and the walks through folders
};
