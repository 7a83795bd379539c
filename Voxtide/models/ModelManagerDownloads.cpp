// ModelManager's second half: transfers, extraction, cancel, deletion and the download tables.
#include "Voxtide/models/DownloadDelegate.h"
#include "Voxtide/models/DownloadSession.h"
#include "Voxtide/models/DownloadTask.h"
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/models/ZipArchiveExtractor.h"
#include "Voxtide/platform/Console.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

namespace fs = std::filesystem;
using platform::Console;

namespace {

// An address the catalogue gave, if it parses as one.
std::optional<QUrl> parsedURL(const std::optional<QString>& text)
{
    // No text (the shipped model has no catalogue address) gives no URL, and neither does text
    // that fails strict parsing.
    if (!text)
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    // A relative text such as "models/base.bin" parses but has no scheme, so it is refused too.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void removeIgnoringFailure(const fs::path& item)
{
    std::error_code ignored;
    // The error_code overload does not throw and its error is never read, so a missing item counts
    // as no failure.
    fs::remove_all(item, ignored);
}

// A new, empty, hidden folder in the models folder (same file system, so items move into it by a
// rename). Removing it is the caller's.
std::optional<fs::path> makePrivateFolder(const fs::path& modelsFolder, const char* prefix)
{
    // QTemporaryDir replaces the trailing XXXXXX with random characters, e.g.
    // "<models>/.extract-a1B2c3"; the leading dot hides it from plain listings.
    QTemporaryDir folder(QString::fromStdString((modelsFolder / prefix).string()) + "XXXXXX");
    if (!folder.isValid())
        return std::nullopt;
    // Without this, the folder would be removed when the QTemporaryDir leaves scope at the return,
    // before the caller can use it.
    folder.setAutoRemove(false);
    return fs::path(folder.path().toStdString());
}

// Extracts the archive into a private folder and moves only the expected encoder folder into place,
// and only once the whole archive has been extracted: an interrupted extraction leaves no encoder
// that counts as ready, and the archive's other entries land nowhere.
std::expected<void, QString> extractEncoderFolder(const fs::path& archive, const fs::path& modelsFolder, const fs::path& encoderFolder)
{
    const std::optional<fs::path> staging = makePrivateFolder(modelsFolder, ".extract-");
    if (!staging)
        return std::unexpected(QString("Cannot make a folder for the extraction"));
    std::expected<void, QString> result = ZipArchiveExtractor::extract(archive, *staging);
    // The expected folder's name inside staging, e.g. "base-encoder.mlmodelc" for stem "base".
    const fs::path extracted = *staging / encoderFolder.filename();
    std::error_code error;
    // An archive whose folder has another name moves nothing: the model stays incomplete.
    if (result && fs::is_directory(fs::symlink_status(extracted, error))) {
        // Both paths lie in the models folder, so this is a rename within one file system, not a
        // copy.
        fs::rename(extracted, encoderFolder, error);
        if (error)
            result = std::unexpected(QString::fromStdString(error.message()));
    }
    // Staging is removed on every path, along with the archive's other entries and any folder a
    // failed rename left behind.
    removeIgnoringFailure(*staging);
    return result;
}

} // namespace

bool ModelManager::isActiveTransfer(const QString& filenameBase, quint64 taskIdentifier) const
{
    // value() gives nullptr for a model without an entry, e.g. after cancelDownload has taken it
    // out.
    const DownloadTask* task = activeDownloads.value(filenameBase);
    // Identifiers come from nextTaskIdentifier, which grows by one per transfer, so a report
    // carrying 3 while the table holds task 4 belongs to a replaced transfer.
    return task != nullptr && task->taskIdentifier() == taskIdentifier;
}

bool ModelManager::isDownloadProcessActive(const QString& filenameBase) const
{
    return activeDownloads.contains(filenameBase) || extractingModels.contains(filenameBase);
}

void ModelManager::onMainThread(std::function<void()> work)
{
    // On the GUI thread the work runs at once, so callers there see the tables updated on return;
    // from other threads it is queued and runs in posting order.
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ModelManager::downloadModel(const WhisperModelInfo& model)
{
    const QString& stem = model.filenameBase;
    // An extraction under way counts too: a second one of the same archive must not start.
    if (isDownloadProcessActive(stem)) {
        Console::printLine("Download process already active for '" + stem.toStdString() + "'");
        return;
    }
    // A new attempt drops the model's earlier error message before anything else is published.
    if (downloadErrors_.remove(stem) > 0)
        emit downloadErrorsChanged();

    // When the model file is already present, only a missing encoder can still be needed.
    if (!model.localModelURL()) {
        // The shipped model comes from the same folder as the others, as the build fetches it, and
        // goes to the cache where the build keeps it.
        const bool isShipped = model.isBundled();
        // The shipped model's address is the base folder plus "<stem>.bin"; other models use their
        // catalogue address.
        const std::optional<QUrl> url = parsedURL(isShipped ? std::optional(baseDownloadURL_ + modelFileName(stem)) : model.downloadURLString);
        // The folder stays empty when the address did not parse or the folder could not be made;
        // both cases report the same message.
        const std::optional<fs::path> folder = !url ? std::nullopt : isShipped ? shippedModelCacheFolder(true) : modelsDirectory(true);
        if (!folder) {
            handleDownloadError(stem, std::nullopt, DownloadError::manager("Invalid model URL"));
            return;
        }
        Console::printLine("Starting model download: " + modelFileName(stem).toStdString());
        // Only the shipped model carries an expected size and SHA-1, which go to the delegate
        // together with the destination.
        startTransfer(model, *url, *folder / modelFileName(stem).toStdString(), false,
            isShipped ? std::optional(shippedModel_) : std::nullopt);
        return;
    }
    // A model whose catalogue lists an encoder but whose encoder folder is missing goes on to the
    // encoder step instead of being reported complete.
    if (model.encoderDownloadURLString && !model.encoderURL()) {
        downloadEncoder(model);
        return;
    }
    Console::printLine("Model '" + stem.toStdString() + "' files are already present.");
    clearDownloadState(stem);
}

void ModelManager::downloadEncoder(const WhisperModelInfo& model)
{
    const QString& stem = model.filenameBase;
    const std::optional<QUrl> url = parsedURL(model.encoderDownloadURLString);
    const std::optional<fs::path> folder = url ? modelsDirectory(true) : std::nullopt;
    if (!folder) {
        handleDownloadError(stem, std::nullopt, DownloadError::manager("Invalid encoder URL"));
        return;
    }
    const QString archiveName = encoderArchiveName(stem);
    const fs::path archive = *folder / archiveName.toStdString();
    // An archive left on disk, e.g. "base-encoder.mlmodelc.zip", is extracted instead of fetched
    // again; a probe error makes the path count as absent.
    if (std::error_code probe; fs::exists(archive, probe)) {
        Console::printLine("Encoder zip exists, attempting unzip: " + archiveName.toStdString());
        unzipEncoder(archive, model);
        return;
    }
    Console::printLine("Starting encoder download: " + archiveName.toStdString());
    startTransfer(model, *url, archive, true);
}

void ModelManager::startTransfer(const WhisperModelInfo& model, const QUrl& url, const fs::path& destination, bool isEncoderZip,
    std::optional<ExpectedFile> expectedFile)
{
    const QString& stem = model.filenameBase;
    // The status and a progress of zero are published before the task exists, so the row shows the
    // download as started at once.
    updateDownloadState(stem, isEncoderZip ? downloadingEncoderStatus : downloadingModelStatus, 0.0, false);
    auto delegate = std::make_unique<DownloadDelegate>(this, stem, destination, isEncoderZip, model, std::move(expectedFile));
    // The session takes the delegate and is a Qt child of this manager, so it is destroyed with
    // the manager at the latest.
    auto* session = new DownloadSession(std::move(delegate), this);
    // The body streams into a temporary file beside its destination, so moving it into place is a rename.
    DownloadTask* task = session->downloadTask(nextTaskIdentifier++, url, destination.parent_path());
    // Both tables are filled before resume(), so the very first report finds its task and passes
    // isActiveTransfer.
    activeDownloads.insert(stem, task);
    activeSessions.insert(stem, session);
    task->resume();
}

void ModelManager::forgetTransfer(const QString& filenameBase)
{
    // Once the task is gone from the table, any later report of it fails isActiveTransfer.
    activeDownloads.remove(filenameBase);
    if (DownloadSession* session = activeSessions.take(filenameBase))
        session->finishTasksAndInvalidate();
}

void ModelManager::handleDownloadSuccess(const QString& filenameBase, const fs::path& destinationURL, bool isEncoderZip,
    const WhisperModelInfo& model)
{
    // The finished transfer leaves the tables first, so a follow-up encoder transfer for the same
    // model is not refused as already active.
    forgetTransfer(filenameBase);
    if (isEncoderZip) {
        unzipEncoder(destinationURL, model);
    } else if (model.encoderDownloadURLString && !model.encoderURL()) {
        downloadEncoder(model);
    } else {
        Console::printLine("Model '" + filenameBase.toStdString() + "' download process complete.");
        clearDownloadState(filenameBase);
    }
}

void ModelManager::unzipEncoder(const fs::path& archiveURL, const WhisperModelInfo& model)
{
    const QString stem = model.filenameBase;
    const std::optional<fs::path> folder = modelsDirectory(true);
    if (!folder || !model.encoderDownloadURLString) {
        handleDownloadError(stem, archiveURL, DownloadError::manager("Cannot find models directory"));
        return;
    }
    const fs::path encoderFolder = *folder / encoderFolderName(stem).toStdString();
    // With no progress value and keepProgress off, the model's progress entry is removed, since
    // extraction reports none.
    updateDownloadState(stem, extractingEncoderStatus, std::nullopt, false);
    // The model is marked before the worker starts, so downloadModel refuses a second extraction
    // until finishExtraction runs.
    extractingModels.insert(stem);
    diskPool.start([this, stem, archiveURL, encoderFolder, modelsFolder = *folder] {
        std::error_code error;
        // symlink_status makes a link with that name count as present, so the link itself is
        // removed instead of being followed.
        if (std::error_code probe; fs::exists(fs::symlink_status(encoderFolder, probe)))
            fs::remove_all(encoderFolder, error);
        // If the old folder could not be removed, extraction is skipped and that removal error
        // becomes the failure.
        const std::expected<void, QString> extracted = error
            ? std::unexpected(QString::fromStdString(error.message()))
            : extractEncoderFolder(archiveURL, modelsFolder, encoderFolder);
        if (extracted) {
            removeIgnoringFailure(archiveURL);
        } else {
            Console::printLine("Error during unzipping encoder for '" + stem.toStdString() + "': " + extracted.error().toStdString());
            // On failure the archive is removed too; otherwise downloadEncoder would find it and
            // retry the same archive instead of fetching a new one.
            removeIgnoringFailure(encoderFolder);
            removeIgnoringFailure(archiveURL);
        }
        // Only the outcome crosses back; the tables and extractingModels are changed on the GUI
        // thread alone.
        QMetaObject::invokeMethod(this, [this, stem, encoderFolder, succeeded = extracted.has_value()] {
            finishExtraction(stem, encoderFolder, succeeded);
        }, Qt::QueuedConnection);
    });
}

void ModelManager::finishExtraction(const QString& filenameBase, const fs::path& encoderFolder, bool succeeded)
{
    // The mark is removed first, so a retry started from the error state is not refused as active.
    extractingModels.remove(filenameBase);
    if (succeeded)
        clearDownloadState(filenameBase);
    else
        handleDownloadError(filenameBase, encoderFolder, DownloadError::manager("Failed to extract encoder"));
}

void ModelManager::handleDownloadError(const QString& filenameBase, std::optional<fs::path> fileURL, DownloadError error)
{
    // The call is queued even on the GUI thread, so the error is recorded after the calling method
    // has returned.
    QMetaObject::invokeMethod(this, [this, filenameBase, fileURL = std::move(fileURL), error = std::move(error)] {
        recordDownloadError(filenameBase, fileURL, error);
    }, Qt::QueuedConnection);
}

void ModelManager::recordDownloadError(const QString& filenameBase, const std::optional<fs::path>& fileURL, const DownloadError& error)
{
    forgetTransfer(filenameBase);
    if (downloadState_.remove(filenameBase) > 0)
        emit downloadStateChanged();
    if (downloadProgress_.remove(filenameBase) > 0)
        emit downloadProgressChanged();
    // This replaces any earlier message for the model.
    downloadErrors_.insert(filenameBase, error.localizedDescription);
    emit downloadErrorsChanged();
    // fileURL is a partial file, an archive or, after a failed extraction, the encoder folder; it
    // is removed in each case.
    if (fileURL)
        removeIgnoringFailure(*fileURL);
    emit changed();
}

void ModelManager::cancelDownload(const WhisperModelInfo& model)
{
    const QString& stem = model.filenameBase;
    // The entries are taken out before the cancel, so reports the transfer has already queued fail
    // isActiveTransfer.
    if (DownloadTask* task = activeDownloads.take(stem))
        task->cancel();
    if (DownloadSession* session = activeSessions.take(stem))
        session->invalidateAndCancel();
    clearDownloadState(stem); // the error goes with the state
}

void ModelManager::deleteModel(const WhisperModelInfo& model)
{
    if (model.isBundled())
        return;
    // Any transfer is stopped first, so none can write a file back after the removal.
    cancelDownload(model);
    if (const auto file = model.localModelURL()) {
        if (std::error_code error; fs::remove(*file, error) && !error)
            Console::printLine("Removed model bin at: " + file->string());
    }
    if (const auto encoder = model.encoderURL()) {
        // The folder leaves its place at once by a rename; the walk that removes it runs on a worker.
        if (const std::optional<fs::path> trash = makePrivateFolder(encoder->parent_path(), ".deleted-")) {
            // The comma expression renames first and then tests the error; encoderURL() stops
            // finding the folder as soon as the rename succeeds.
            if (std::error_code error; fs::rename(*encoder, *trash / encoder->filename(), error), !error)
                Console::printLine("Removed model encoder at: " + encoder->string());
            // The trash folder is removed whether or not the rename worked, so an empty one left
            // by a failed rename is removed too.
            diskPool.start([trash = *trash] { removeIgnoringFailure(trash); });
        }
    }
    // A leftover archive is removed as well; otherwise downloadEncoder would extract it instead of
    // fetching.
    if (model.encoderDownloadURLString) {
        if (const auto folder = modelsDirectory(true))
            removeIgnoringFailure(*folder / encoderArchiveName(model.filenameBase).toStdString());
    }
    clearDownloadState(model.filenameBase);
    emit changed();
}

void ModelManager::updateDownloadState(const QString& filenameBase, const QString& status, std::optional<double> progress, bool keepProgress)
{
    onMainThread([this, filenameBase, status, progress, keepProgress] {
        downloadState_.insert(filenameBase, status);
        emit downloadStateChanged();
        if (progress) {
            downloadProgress_.insert(filenameBase, *progress);
            emit downloadProgressChanged();
        } else if (!keepProgress && downloadProgress_.remove(filenameBase) > 0) {
            emit downloadProgressChanged();
        }
        emit changed();
    });
}

void ModelManager::clearDownloadState(const QString& filenameBase)
{
    // Each table's signal fires only if that table held the model, but changed() fires on every
    // call.
    onMainThread([this, filenameBase] {
        if (downloadState_.remove(filenameBase) > 0)
            emit downloadStateChanged();
        if (downloadProgress_.remove(filenameBase) > 0)
            emit downloadProgressChanged();
        if (downloadErrors_.remove(filenameBase) > 0)
            emit downloadErrorsChanged();
        emit changed();
    });
}
