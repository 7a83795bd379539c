#pragma once

#include "tests/models/ModelTestEnvironment.h"

#include <archive.h>
#include <archive_entry.h>
#include <QByteArray>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace modeltests {

// One item of a ZIP archive made by a test.
struct ZipItem {
    // A device is written as a file whose type in the central directory is then changed to a
    // character device (libarchive writes no device entries to a ZIP archive, but reads them).
    enum class Kind { file, folder, symlink, device };
    std::string path;
    std::string contents; // a file's bytes, or a link's target
    Kind kind = Kind::file;
};

// Gives the central directory record of entryName the Unix type of a character device.
inline void markAsDevice(const std::filesystem::path& path, const std::string& entryName)
{
    constexpr std::uint32_t characterDevice = 0020644;
    std::string bytes = ModelTestEnvironment::readFile(path);
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        const std::size_t nameLength = static_cast<unsigned char>(bytes[at + 28]) | static_cast<unsigned char>(bytes[at + 29]) << 8;
        if (bytes.compare(at + 46, nameLength, entryName) != 0)
            continue;
        bytes[at + 5] = 3; // made on Unix: the upper half of the external attributes is the mode
        bytes[at + 40] = static_cast<char>(characterDevice & 0xff);
        bytes[at + 41] = static_cast<char>(characterDevice >> 8);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return;
    }
    throw std::runtime_error("entry not in the central directory");
}

// bytes compressed as a gzip stream.
inline QByteArray gzipped(const QByteArray& bytes)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_raw(writer.get());
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    QByteArray output(bytes.size() + (1 << 16), '\0');
    std::size_t used = 0;
    archive_write_open_memory(writer.get(), output.data(), static_cast<std::size_t>(output.size()), &used);
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_write_header(writer.get(), entry.get());
    archive_write_data(writer.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    archive_write_close(writer.get());
    output.truncate(static_cast<qsizetype>(used));
    return output;
}

// Writes items as an uncompressed ZIP archive (so that a test can find and damage an entry's bytes).
inline void writeZip(const std::filesystem::path& path, const std::vector<ZipItem>& items)
{
    std::filesystem::create_directories(path.parent_path());
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_set_options(writer.get(), "zip:compression=store");
    if (archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(writer.get()));
    for (const ZipItem& item : items) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.c_str());
        switch (item.kind) {
        case ZipItem::Kind::file:
        case ZipItem::Kind::device:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.contents.size()));
            break;
        case ZipItem::Kind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ZipItem::Kind::symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink(entry.get(), item.contents.c_str());
            break;
        }
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            throw std::runtime_error(archive_error_string(writer.get()));
        if (item.kind == ZipItem::Kind::file || item.kind == ZipItem::Kind::device)
            archive_write_data(writer.get(), item.contents.data(), item.contents.size());
    }
    archive_write_close(writer.get());
    for (const ZipItem& item : items)
        if (item.kind == ZipItem::Kind::device)
            markAsDevice(path, item.path);
}

// Flips one byte of the first occurrence of marker in the file: the entry's CRC-32 no longer matches.
inline void damageBytes(const std::filesystem::path& path, const std::string& marker)
{
    std::string bytes = ModelTestEnvironment::readFile(path);
    const std::size_t at = bytes.find(marker);
    if (at == std::string::npos)
        throw std::runtime_error("marker not in the archive");
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A well-formed encoder archive for filenameBase: its folder at the top with files and a sub-folder.
inline std::vector<ZipItem> goodEncoderItems(const std::string& filenameBase)
{
    const std::string top = filenameBase + "-encoder.mlmodelc/";
    return {
        {top, "", ZipItem::Kind::folder},
        {top + "model.mil", "ENCODER-PROGRAM-BYTES", ZipItem::Kind::file},
        {top + "weights/", "", ZipItem::Kind::folder},
        {top + "weights/weight.bin", std::string(4096, 'w'), ZipItem::Kind::file},
    };
}

} // namespace modeltests
