#pragma once

#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>

// How much one archive may write.
struct ZipExtractionLimits {
    // A few times the largest encoder folder (large-v3's, about 1.2 GB).
    std::int64_t maxTotalBytes = std::int64_t{4} << 30;
    // An encoder folder holds a handful of files.
    int maxEntries = 1000;
};

// Extracts a ZIP archive into a folder, checking every entry's CRC-32 and writing nothing outside
// the folder: entries with absolute paths or ".." components are refused, and so is every entry
// that is not a plain file or folder (links, devices, pipes). An archive that would write more than
// the limits allow is refused as soon as it reaches them. On a refusal, what was written so far
// stays in the folder for the caller to remove. Blocks the calling thread, which must not be the
// GUI thread.
class ZipArchiveExtractor {
public:
    static std::expected<void, QString> extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
        ZipExtractionLimits limits = {});
};
