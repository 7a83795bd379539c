/*
 * Finds a catalogue entry's files on disk at each call and derives its status from them. The model
 * file comes from the program's resources or the per-user cache for the shipped model, and from
 * the models folder for the others. The encoder folder comes from the resources for the shipped
 * model, and otherwise from the models folder when the catalogue lists an encoder.
 * availabilityStatus combines the two lookups, and diskSize adds up the bytes of an available
 * downloaded model.
 */
#include "Voxtide/models/WhisperModelInfo.h"

#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/ApplicationResources.h"

namespace fs = std::filesystem;

std::optional<fs::path> WhisperModelInfo::localModelURL() const
{
    std::optional<fs::path> folder;
    if (isBundled()) {
        // The resources beside the program are checked first; the cache is used only when they
        // lack the file.
        if (auto resource = platform::ApplicationResources::url(filenameBase, "bin"))
            return resource;
        // Else the per-user cache, where the build keeps it and a download of it lands.
        folder = ModelManager::shippedModelCacheFolder(false);
    } else {
        folder = ModelManager::modelsDirectory(false);
    }
    if (!folder)
        return std::nullopt;
    const fs::path file = *folder / ModelManager::modelFileName(filenameBase).toStdString();
    std::error_code error;
    // An error while checking counts as absent, just like a missing file.
    if (!fs::exists(file, error))
        return std::nullopt;
    return file;
}

std::optional<fs::path> WhisperModelInfo::encoderURL() const
{
    // The shipped encoder is looked up in the resources only, with no cache fallback.
    if (isBundled())
        return platform::ApplicationResources::url(filenameBase + "-encoder", "mlmodelc");
    if (!encoderDownloadURLString)
        return std::nullopt;
    const std::optional<fs::path> folder = ModelManager::modelsDirectory(false);
    if (!folder)
        return std::nullopt;
    const fs::path encoder = *folder / ModelManager::encoderFolderName(filenameBase).toStdString();
    std::error_code error;
    // is_directory follows links, so a plain file with the folder's name does not count as an
    // encoder.
    if (!fs::is_directory(encoder, error))
        return std::nullopt;
    return encoder;
}

ModelAvailabilityStatus WhisperModelInfo::availabilityStatus() const
{
    // This is checked before any file lookup, so the shipped model is always reported bundled.
    if (isBundled())
        return ModelAvailabilityStatus::bundled;
    if (!localModelURL())
        return ModelAvailabilityStatus::needsDownload;
    // Incomplete means the model file is present but the catalogue's encoder folder is missing.
    if (encoderDownloadURLString && !encoderURL())
        return ModelAvailabilityStatus::incomplete;
    return ModelAvailabilityStatus::available;
}

std::optional<std::int64_t> WhisperModelInfo::diskSize() const
{
    if (isBundled() || availabilityStatus() != ModelAvailabilityStatus::available)
        return std::nullopt;
    std::int64_t total = 0;
    std::error_code error;
    if (const auto file = localModelURL()) {
        const std::uintmax_t size = fs::file_size(*file, error);
        if (!error)
            total += static_cast<std::int64_t>(size);
    }
    if (const auto encoder = encoderURL()) {
        // Unreadable entries are skipped, as are folders: only the files' bytes count.
        for (fs::recursive_directory_iterator entry(*encoder, fs::directory_options::skip_permission_denied, error), end; !error && entry != end; entry.increment(error)) {
            std::error_code entryError;
            const bool isDirectory = entry->is_directory(entryError);
            if (entryError || isDirectory)
                continue;
            const std::uintmax_t size = entry->file_size(entryError);
            if (!entryError)
                total += static_cast<std::int64_t>(size);
        }
    }
    // For example, an empty model file with an empty encoder folder totals 0 and gives no size.
    if (total < 1)
        return std::nullopt;
    return total;
}
