#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace modeltests {

// One item of a ZIP archive made by a test.
struct ZipItem {
    enum class Kind { file, folder, symlink };
    std::string path;
    std::string contents; // a file's bytes, or a link's target
    Kind kind = Kind::file;
};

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
        if (item.kind == ZipItem::Kind::file)
            archive_write_data(writer.get(), item.contents.data(), item.contents.size());
    }
    archive_write_close(writer.get());
}

// Flips one byte of the first occurrence of marker in the file: the entry's CRC-32 no longer matches.
inline void damageBytes(const std::filesystem::path& path, const std::string& marker)
{
    std::string bytes;
    {
        std::ifstream input(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(input), {});
    }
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
