/*
 * Builds the model list that the settings view and the manager read.
 */
#include "Voxtide/models/ModelCatalogue.h"

#include "Voxtide/models/ModelManager.h"

#include <optional>

std::vector<WhisperModelInfo> makeModelCatalogue(const QString& baseDownloadURL, bool withEncoders)
{
    // A downloadable model's address is the base address plus its file name, and the encoder
    // archive's address comes only with withEncoders.
    const auto downloadable = [&](QString name, QString displayName, QString filenameBase, QString estimatedSize) {
        WhisperModelInfo model{std::move(name), std::move(displayName), filenameBase,
            baseDownloadURL + ModelManager::modelFileName(filenameBase), std::nullopt, std::move(estimatedSize)};
        if (withEncoders)
            model.encoderDownloadURLString = baseDownloadURL + ModelManager::encoderArchiveName(filenameBase);
        return model;
    };
    // The shipped entry has neither download address, so it cannot be fetched through this
    // catalogue. Its position first keeps it at the top of the settings list.
    return {
        WhisperModelInfo{WhisperModelInfo::bundledModelName, "Tiny (Bundled)", "ggml-tiny", std::nullopt, std::nullopt, "~75 MB"},
        downloadable("base", "Base", "ggml-base", "~190 MB"),
        downloadable("small", "Small", "ggml-small", "~595 MB"),
        downloadable("medium", "Medium", "ggml-medium", "~1.9 GB"),
        downloadable("large", "Large v3", "ggml-large-v3", "~3.7 GB"),
    };
}
