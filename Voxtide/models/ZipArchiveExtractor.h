#pragma once

#include <QString>
#include <expected>
#include <filesystem>

// Extracts a ZIP archive into a folder, checking every entry's CRC-32 and writing nothing outside
// the folder: entries with absolute paths or ".." components are refused, nothing is written
// through a symbolic link, and a symbolic link that would point outside the folder is refused.
// Blocks the calling thread, which must not be the GUI thread.
class ZipArchiveExtractor {
public:
    static std::expected<void, QString> extract(const std::filesystem::path& archive, const std::filesystem::path& destination);
};
