#pragma once

#include "Voxtide/models/ModelAvailabilityStatus.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>

// One catalogue entry: a Whisper model and where its files come from. Its computed members look at
// the file system on every call, so files added or removed by other means are seen at once.
struct WhisperModelInfo {
    QString name;          // catalogue key and identity: "tiny", "base", ...
    QString displayName;   // label in the settings view
    QString filenameBase;  // stem of the model's files; key of the manager's per-model tables
    std::optional<QString> downloadURLString;        // none for the shipped model
    std::optional<QString> encoderDownloadURLString; // none for the shipped model and where no encoder is used
    QString estimatedSize; // size label shown before the model is on disk

    const QString& id() const { return name; }

    // The model file, if it exists. The shipped model's lies in the resources beside the program,
    // else in the per-user cache (ModelManager::shippedModelCacheFolder).
    std::optional<std::filesystem::path> localModelURL() const;
    // The encoder folder, if it exists and is a folder.
    std::optional<std::filesystem::path> encoderURL() const;
    ModelAvailabilityStatus availabilityStatus() const;
    // Bytes on disk of an available downloaded model; none for the shipped model or below 1 byte.
    // Walks the encoder folder: off the GUI thread (ModelManager::measureDiskSize).
    std::optional<std::int64_t> diskSize() const;

    bool operator==(const WhisperModelInfo&) const = default;

    static constexpr const char* bundledModelName = "tiny";
    bool isBundled() const { return name == bundledModelName; }
};
