#include "Voxtide/models/ZipArchiveExtractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t readBlockSize = 64 * 1024;

// Every check libarchive offers against entries that would leave the destination.
constexpr int secureFlags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
    | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

struct ReaderFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

std::unexpected<QString> failure(archive* source)
{
    const char* text = archive_error_string(source);
    return std::unexpected(QString::fromUtf8(text != nullptr ? text : "unknown archive error"));
}

std::unexpected<QString> systemFailure(const char* what)
{
    return std::unexpected(QString("%1: %2").arg(what, QString::fromUtf8(std::strerror(errno))));
}

std::unexpected<QString> refusal(const QString& reason, archive_entry* entry)
{
    return std::unexpected(reason.arg(QString::fromUtf8(archive_entry_pathname(entry))));
}

std::expected<void, QString> copyEntries(archive* reader, archive* writer, const ZipExtractionLimits& limits)
{
    std::int64_t totalBytes = 0;
    for (int entries = 0;; ++entries) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader, &entry);
        if (header == ARCHIVE_EOF)
            return {};
        if (header != ARCHIVE_OK)
            return failure(reader);
        if (entries == limits.maxEntries)
            return std::unexpected(QString("Archive has more than %1 entries").arg(limits.maxEntries));
        // Encoders hold plain files and folders only. A link could lead a later entry out of the
        // destination (links chained through each other defeat any check of one target), and a
        // device or pipe has no place in a model.
        const auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR)
            return refusal("Archive entry is not a file or folder: %1", entry);
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.maxTotalBytes - totalBytes)
            return refusal("Archive is larger than the limit at %1", entry);
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            return failure(writer);
        // Reading each entry to its end is what makes libarchive compare its CRC-32. The bytes are
        // counted as they come, since an entry's announced size need not be its real one.
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        std::int64_t entryBytes = 0;
        int read = ARCHIVE_OK;
        while ((read = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
            entryBytes = std::max<std::int64_t>(entryBytes, offset + static_cast<std::int64_t>(size));
            if (entryBytes > limits.maxTotalBytes - totalBytes)
                return refusal("Archive is larger than the limit at %1", entry);
            if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
                return failure(writer);
        }
        if (read != ARCHIVE_EOF)
            return failure(reader);
        if (archive_write_finish_entry(writer) != ARCHIVE_OK)
            return failure(writer);
        totalBytes += entryBytes;
    }
}

// Runs on a thread of its own: libarchive places entries relative to the working directory, so
// this thread takes a working directory of its own (the destination) without moving the rest of
// the process, and libarchive's checks against absolute paths and ".." apply to the entries as
// they are written in the archive.
std::expected<void, QString> extractInOwnWorkingDirectory(const fs::path& archivePath, const fs::path& destination,
    const ZipExtractionLimits& limits)
{
    if (unshare(CLONE_FS) != 0)
        return systemFailure("Cannot take a working directory of its own");
    if (chdir(destination.c_str()) != 0)
        return systemFailure("Cannot enter the destination");

    std::unique_ptr<archive, ReaderFree> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), readBlockSize) != ARCHIVE_OK)
        return failure(reader.get());
    std::unique_ptr<archive, WriterFree> writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), secureFlags);

    if (auto copied = copyEntries(reader.get(), writer.get(), limits); !copied)
        return copied;
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return failure(writer.get());
    return {};
}

} // namespace

std::expected<void, QString> ZipArchiveExtractor::extract(const fs::path& archive, const fs::path& destination, ZipExtractionLimits limits)
{
    std::error_code error;
    const fs::path archivePath = fs::absolute(archive, error);
    if (error)
        return std::unexpected(QString::fromStdString(error.message()));
    std::expected<void, QString> result;
    std::thread worker([&] { result = extractInOwnWorkingDirectory(archivePath, destination, limits); });
    worker.join();
    return result;
}
