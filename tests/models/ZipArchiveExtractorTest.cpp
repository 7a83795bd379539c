/*
 * Tests ZipArchiveExtractor::extract on archives written by the ZipFixture helpers inside a
 * ModelTestEnvironment. Each test writes an archive, sometimes damages a byte of it, and extracts
 * it into the environment's models folder. It then checks the result, either a value or an error
 * whose text contains an expected phrase, along with what is on disk. The refused archives cover a
 * bad CRC, entries with '..' or an absolute path, symbolic links including ones that stay inside,
 * and a device. After each one, no stray items may remain and nothing may exist at the escaped or
 * link paths. The limit cases hold the size and entry caps against the good archive's exact
 * totals.
 */
#include "Voxtide/models/ZipArchiveExtractor.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/models/ZipFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace modeltests;

namespace {

struct ZipArchiveExtractorTest : testing::Test {
    ModelTestEnvironment environment;
    fs::path destination = environment.modelsFolder();
    // writeZip creates the fixtures folder itself, so only destination needs creating in SetUp.
    fs::path archive = environment.root() / "fixtures" / "encoder.zip";

    void SetUp() override { fs::create_directories(destination); }
};

struct RefusedArchive {
    const char* name;
    std::vector<ZipItem> items;
    // Found in the stored archive and flipped. This works only because writeZip stores entries
    // uncompressed.
    const char* damagedMarker; // bytes to damage after writing, or null
    const char* reason;        // part of the failure's text
};

// Every case must fail. Symbolic links are refused even when their target stays inside the folder,
// and "inner" pointing at "." catches a file written through a link.
const std::vector<RefusedArchive> refusedArchives = {
    {"damaged CRC", goodEncoderItems("ggml-base"), "ENCODER-PROGRAM-BYTES", "bad CRC"},
    {"parent folder entry", {{"ggml-base-encoder.mlmodelc/", "", ZipItem::Kind::folder}, {"../escaped.txt", "out", ZipItem::Kind::file}}, nullptr, "'..'"},
    {"nested parent entry", {{"ggml-base-encoder.mlmodelc/../../escaped.txt", "out", ZipItem::Kind::file}}, nullptr, "'..'"},
    {"absolute entry", {{"/tmp/voxtide-escaped.txt", "out", ZipItem::Kind::file}}, nullptr, "absolute"},
    {"symbolic link to a parent folder", {{"ggml-base-encoder.mlmodelc/link", "../../..", ZipItem::Kind::symlink}}, nullptr, "not a file or folder"},
    {"absolute symbolic link", {{"ggml-base-encoder.mlmodelc/link", "/etc", ZipItem::Kind::symlink}}, nullptr, "not a file or folder"},
    {"symbolic link that stays inside",
        {{"ggml-base-encoder.mlmodelc/data.bin", "data", ZipItem::Kind::file}, {"ggml-base-encoder.mlmodelc/link", "data.bin", ZipItem::Kind::symlink}},
        nullptr, "not a file or folder"},
    {"chained symbolic links",
        {{"ggml-base-encoder.mlmodelc/up", "..", ZipItem::Kind::symlink}, {"ggml-base-encoder.mlmodelc/link", "up/..", ZipItem::Kind::symlink}},
        nullptr, "not a file or folder"},
    {"write through a symbolic link",
        {{"inner", ".", ZipItem::Kind::symlink}, {"inner/through.txt", "x", ZipItem::Kind::file}}, nullptr, "not a file or folder"},
    {"device", {{"ggml-base-encoder.mlmodelc/", "", ZipItem::Kind::folder}, {"ggml-base-encoder.mlmodelc/console", "", ZipItem::Kind::device}},
        nullptr, "not a file or folder"},
};

} // namespace

TEST_F(ZipArchiveExtractorTest, GoodArchiveExtractsEveryEntryIntoTheDestination)
{
    writeZip(archive, goodEncoderItems("ggml-base"));
    const auto result = ZipArchiveExtractor::extract(archive, destination);
    // gtest evaluates the streamed message only when the assertion fails, so error() is read only
    // when there is no value.
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    const fs::path encoder = destination / "ggml-base-encoder.mlmodelc";
    EXPECT_EQ(ModelTestEnvironment::readFile(encoder / "model.mil"), "ENCODER-PROGRAM-BYTES");
    EXPECT_EQ(ModelTestEnvironment::readFile(encoder / "weights" / "weight.bin"), std::string(4096, 'w'));
    EXPECT_TRUE(environment.strayItems().empty());
}

TEST_F(ZipArchiveExtractorTest, RefusesArchivesThatAreDamagedOrReachOutside)
{
    for (const RefusedArchive& refused : refusedArchives) {
        SCOPED_TRACE(refused.name);
        // Each case starts from an empty destination, so leftovers from a previous case cannot
        // hide a stray item.
        fs::remove_all(destination);
        fs::create_directories(destination);
        writeZip(archive, refused.items);
        if (refused.damagedMarker != nullptr)
            damageBytes(archive, refused.damagedMarker);

        const auto result = ZipArchiveExtractor::extract(archive, destination);

        EXPECT_FALSE(result.has_value());
        // Tests !result first, so error() is never read from a successful result. The message does
        // the same.
        EXPECT_TRUE(!result && result.error().contains(refused.reason)) << (result ? "" : result.error().toStdString());
        EXPECT_TRUE(environment.strayItems().empty());
        EXPECT_FALSE(fs::exists("/tmp/voxtide-escaped.txt"));
        // symlink_status looks at the link itself, so even a dangling link left behind is caught.
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "ggml-base-encoder.mlmodelc" / "link")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "ggml-base-encoder.mlmodelc" / "console")));
    }
}

TEST_F(ZipArchiveExtractorTest, ArchivesBeyondTheLimitsAreRefusedBeforeWritingMore)
{
    // The good encoder archive: 4 entries, 21 + 4096 bytes.
    const struct {
        ZipExtractionLimits limits;
        const char* reason; // none: extracts
    } cases[] = {
        {{.maxTotalBytes = 4117, .maxEntries = 4}, nullptr},
        {{.maxTotalBytes = 4116, .maxEntries = 4}, "larger than the limit"},
        {{.maxTotalBytes = 4117, .maxEntries = 3}, "more than 3 entries"},
    };
    writeZip(archive, goodEncoderItems("ggml-base"));
    for (const auto& limited : cases) {
        SCOPED_TRACE(limited.reason != nullptr ? limited.reason : "within the limits");
        fs::remove_all(destination);
        fs::create_directories(destination);

        const auto result = ZipArchiveExtractor::extract(archive, destination, limited.limits);

        // Sums the sizes of regular files only. Even a refused archive must not have written more
        // than maxTotalBytes, so the cap is checked before the bytes are written.
        std::int64_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(destination))
            written += entry.is_regular_file() ? static_cast<std::int64_t>(entry.file_size()) : 0;
        EXPECT_LE(written, limited.limits.maxTotalBytes);
        if (limited.reason == nullptr) {
            EXPECT_TRUE(result.has_value()) << result.error().toStdString();
            EXPECT_EQ(written, 4117);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_TRUE(result.error().contains(limited.reason)) << result.error().toStdString();
        }
    }
}

TEST_F(ZipArchiveExtractorTest, NotAnArchiveFails)
{
    // Plain text has no ZIP structure, so extract must return an error and not throw.
    ModelTestEnvironment::writeFile(archive, "this is not a zip archive");
    EXPECT_FALSE(ZipArchiveExtractor::extract(archive, destination).has_value());
}

TEST_F(ZipArchiveExtractorTest, TheCallersWorkingDirectoryIsUntouched)
{
    // Extraction must leave the process's current directory as it was, since other code resolves
    // relative paths against it.
    const fs::path before = fs::current_path();
    writeZip(archive, goodEncoderItems("ggml-base"));
    ASSERT_TRUE(ZipArchiveExtractor::extract(archive, destination).has_value());
    EXPECT_EQ(fs::current_path(), before);
}
