/*
 * Keeps the model catalogue, the selected model and each model's download state for the settings
 * view and the transcriber. Errors, status texts and progress live in maps keyed by filenameBase,
 * and displayStatus reads them in a fixed precedence. The selected name lives in user defaults,
 * and currentModelPaths falls back to the shipped model whenever that selection is unusable.
 * Sessions are children of the manager and report back on the GUI thread. The destructor deletes
 * them and waits for disk measurements before the manager goes.
 */
#include "Voxtide/models/ModelManager.h"

#include "Voxtide/models/DownloadSession.h"
#include "Voxtide/models/ModelCatalogue.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/MainQueue.h"
#include "Voxtide/platform/UserDefaults.h"

#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>
#include <algorithm>
#include <array>
#include <string_view>

namespace fs = std::filesystem;
using platform::Console;

namespace {

// When the key is unset, the shipped model's name is used.
constexpr const char* selectedModelNameKey = "selectedModelName";

// Linear search by name. The first match wins, and nullptr means the name is not in the catalogue.
const WhisperModelInfo* findModel(const std::vector<WhisperModelInfo>& models, const QString& name)
{
    const auto found = std::ranges::find(models, name, &WhisperModelInfo::name);
    return found == models.end() ? nullptr : &*found;
}

// The hidden items that a transfer, an extraction or a deletion keeps while it runs: a process that
// ended in the middle of one left them behind.
constexpr std::array<std::string_view, 3> workInProgressPrefixes {".download-", ".extract-", ".deleted-"};

// Every step takes an error code: a folder that cannot be read (a network home that went away)
// ends the sweep instead of throwing on whichever thread made the manager.
void removeLeftWorkInProgress(const fs::path& folder)
{
    std::error_code error;
    // The sweep stops at the first error, from either opening the folder or stepping through it.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // An item such as ".download-Ab12" is removed, and any name without those prefixes stays.
        if (std::ranges::any_of(workInProgressPrefixes, [&](std::string_view prefix) { return name.starts_with(prefix); })) {
            std::error_code ignored;
            // A failed removal is ignored, so one stuck item does not end the sweep.
            fs::remove_all(entry->path(), ignored);
        }
    }
}

// Only used in log lines.
std::string fileNameOrNA(const std::optional<fs::path>& url)
{
    return url ? url->filename().string() : "N/A";
}

} // namespace

ModelManager& ModelManager::shared()
{
    // Made once, even when several threads ask at the same time. It is never deleted, so it lasts
    // until the process ends.
    static ModelManager* const instance = [] {
        auto* manager = new ModelManager();
        // Whoever asks first (often the preload task), the manager's published state belongs to the GUI thread.
        platform::MainQueue::adopt(*manager);
        return manager;
    }();
    return *instance;
}

ModelManager::ModelManager()
    : ModelManager(Options{})
{
}

ModelManager::ModelManager(Options options)
    : baseDownloadURL_(std::move(options.baseDownloadURL))
    , shippedModel_(std::move(options.shippedModel))
    , models_(makeModelCatalogue(baseDownloadURL_, options.withEncoders))
{
    // The models folder is created here if missing. The cache folder is not, and a missing one
    // just ends its sweep at once.
    if (const std::optional<fs::path> folder = modelsDirectory(true))
        removeLeftWorkInProgress(*folder);
    // A download of the shipped model keeps its transfer beside the build's copy.
    if (const std::optional<fs::path> folder = shippedModelCacheFolder(false))
        removeLeftWorkInProgress(*folder);
}

ModelManager::~ModelManager()
{
    // Sessions and extractions report to this object: they end before it does.
    for (DownloadSession* session : findChildren<DownloadSession*>(Qt::FindDirectChildrenOnly))
        delete session;
    // Blocks until running size measurements end. They hold copies of their models, not the
    // catalogue.
    diskPool.waitForDone();
}

std::optional<fs::path> ModelManager::modelsDirectory(bool create)
{
    // $XDG_DATA_HOME, else ~/.local/share.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no data location, every caller gets no folder and no model path.
    if (dataFolder.isEmpty()) {
        Console::printLine("Error: Could not find Application Support directory.");
        return std::nullopt;
    }
    const fs::path folder = fs::path(dataFolder.toStdString()) / "quillfern_scribe" / "Models";
    if (!create)
        return folder;
    // An existing folder is returned without a log line. Only a fresh creation is logged.
    if (std::error_code probe; fs::exists(folder, probe))
        return folder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        Console::printLine("Error creating models directory: " + error.message());
        return std::nullopt;
    }
    Console::printLine("Created models directory at: " + folder.string());
    return folder;
}

std::optional<fs::path> ModelManager::shippedModelCacheFolder(bool create)
{
    // $XDG_CACHE_HOME, else ~/.cache.
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cacheFolder.isEmpty())
        return std::nullopt;
    const fs::path folder = fs::path(cacheFolder.toStdString()) / "voxtide";
    if (!create)
        return folder;
    std::error_code error;
    fs::create_directories(folder, error);
    // Unlike the models folder, a failure here is silent.
    if (error)
        return std::nullopt;
    return folder;
}

QString ModelManager::selectedModelName() const
{
    return platform::UserDefaults::standard().string(selectedModelNameKey).value_or(WhisperModelInfo::bundledModelName);
}

ModelDisplayStatus ModelManager::displayStatus(const WhisperModelInfo& model) const
{
    // The shipped model is ready while its file is there; without it, it shows as any other model.
    if (model.isBundled() && model.localModelURL())
        return ModelDisplayStatus::ready();
    // Precedence is error, then downloading, then what is on disk. A model with a recorded error
    // shows the error even if its files exist.
    if (const auto error = downloadErrors_.constFind(model.filenameBase); error != downloadErrors_.cend())
        return ModelDisplayStatus::error(*error);
    if (const auto state = downloadState_.constFind(model.filenameBase); state != downloadState_.cend()) {
        const auto progress = downloadProgress_.constFind(model.filenameBase);
        // While a state text is known but no progress has been measured, the progress stays
        // absent.
        return ModelDisplayStatus::downloading(
            progress != downloadProgress_.cend() ? std::optional(*progress) : std::nullopt, *state);
    }
    // An incomplete model shows as needing a download.
    if (model.availabilityStatus() == ModelAvailabilityStatus::available)
        return ModelDisplayStatus::ready();
    return ModelDisplayStatus::needsDownload();
}

QFuture<std::optional<std::int64_t>> ModelManager::measureDiskSize(const WhisperModelInfo& model)
{
    return QtConcurrent::run(&diskPool, [model] { return model.diskSize(); });
}

void ModelManager::selectModel(const QString& name)
{
    // The name is stored even when the catalogue lacks it. currentModelPaths then falls back to
    // the shipped model.
    platform::UserDefaults::standard().set(selectedModelNameKey, name);
    const WhisperModelInfo* model = findModel(models_, name);
    if (model == nullptr)
        return;
    // Both a missing and an incomplete model start a download, unless one is already running for
    // the same file.
    if (!model->isBundled() && model->availabilityStatus() != ModelAvailabilityStatus::available
        && !isDownloadProcessActive(model->filenameBase))
        downloadModel(*model);
}

std::pair<std::optional<fs::path>, std::optional<fs::path>> ModelManager::currentModelPaths() const
{
    const QString selected = selectedModelName();
    if (const WhisperModelInfo* model = findModel(models_, selected)) {
        const ModelAvailabilityStatus status = model->availabilityStatus();
        if (status == ModelAvailabilityStatus::bundled || status == ModelAvailabilityStatus::available) {
            // The encoder is none when the model has none, which the log shows as "N/A".
            std::pair paths{model->localModelURL(), model->encoderURL()};
            Console::printLine("Using selected model '" + selected.toStdString() + "'. Model: " + fileNameOrNA(paths.first)
                + ", Encoder: " + fileNameOrNA(paths.second));
            return paths;
        }
        Console::printLine("Warning: Selected model '" + selected.toStdString() + "' is not fully available (Status: "
            + caseName(status).toStdString() + "). Temporarily falling back to bundled tiny.");
    } else {
        Console::printLine("Warning: Selected model name '" + selected.toStdString() + "' not found in definitions. Falling back.");
    }
    // Both an unusable selection and an unknown name land here.
    const WhisperModelInfo* tiny = findModel(models_, WhisperModelInfo::bundledModelName);
    if (tiny == nullptr) {
        Console::printLine("FATAL ERROR: Bundled 'tiny' model definition not found!");
        // Both paths are empty, so no model can be loaded.
        return {};
    }
    return {tiny->localModelURL(), tiny->encoderURL()};
}
