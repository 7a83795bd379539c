/*
 * Tests ModelManager's catalogue and its on-disk bookkeeping without any network traffic. Covered
 * are the fixed list of five models and their download addresses, and the models folder being
 * created and cleared of leftovers when a manager is constructed. Also covered are availability
 * and display status derived from the files present, resolution of the selected model with
 * fallback to the shipped tiny model, and download state that is written only on the GUI thread.
 * Each test writes files straight into a fresh ModelTestEnvironment, builds a manager through
 * makeManager and queries it, reading log lines through the console capture.
 */
#include "Voxtide/models/ModelManager.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modeltests;
using testing::Contains;

namespace {

// Ends in a slash: each address is this prefix, then the file stem, then ".bin" or
// "-encoder.mlmodelc.zip".
constexpr const char* testBaseURL = "https://models.example/folder/";

struct ModelCatalogueTest : testing::Test {
    ModelTestEnvironment environment;
    testsupport::ConsoleCapture console;

    std::unique_ptr<ModelManager> makeManager(bool withEncoders = true)
    {
        // The second option says whether separate encoder archives are used; false gives the
        // catalogue without encoder addresses.
        return std::make_unique<ModelManager>(ModelManager::Options{testBaseURL, withEncoders});
    }

    void shipTinyModel() const
    {
        // Contents do not matter here, only that the shipped model file and its encoder folder
        // exist in the resources.
        ModelTestEnvironment::writeFile(environment.resources() / "ggml-tiny.bin", "tiny");
        fs::create_directories(environment.resources() / "ggml-tiny-encoder.mlmodelc");
    }

    void placeBaseModel(bool withEncoderFolder) const
    {
        // A 10-byte model and a 5-byte model.mil, whose sizes the disk-size test adds up.
        ModelTestEnvironment::writeFile(environment.modelsFolder() / "ggml-base.bin", "0123456789");
        if (withEncoderFolder)
            ModelTestEnvironment::writeFile(environment.modelsFolder() / "ggml-base-encoder.mlmodelc" / "model.mil", "12345");
    }
};

} // namespace

TEST_F(ModelCatalogueTest, CatalogueListsTheFiveModelsInOrderWithTheirAddresses)
{
    struct Row {
        const char* name;
        const char* displayName;
        const char* filenameBase;
        const char* estimatedSize;
    };
    const Row rows[] = {
        {"tiny", "Tiny (Bundled)", "ggml-tiny", "~75 MB"},
        {"base", "Base", "ggml-base", "~190 MB"},
        {"small", "Small", "ggml-small", "~595 MB"},
        {"medium", "Medium", "ggml-medium", "~1.9 GB"},
        {"large", "Large v3", "ggml-large-v3", "~3.7 GB"},
    };
    const auto withEncoders = makeManager(true);
    // Built without encoders, to compare its entries row by row with the catalogue that uses them.
    const auto linuxCatalogue = makeManager(false);
    ASSERT_EQ(withEncoders->models().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const WhisperModelInfo& entry = withEncoders->models()[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(entry.name, rows[i].name);
        EXPECT_EQ(entry.id(), rows[i].name);
        EXPECT_EQ(entry.displayName, rows[i].displayName);
        EXPECT_EQ(entry.filenameBase, rows[i].filenameBase);
        EXPECT_EQ(entry.estimatedSize, rows[i].estimatedSize);
        const WhisperModelInfo& linuxEntry = linuxCatalogue->models()[i];
        EXPECT_EQ(linuxEntry.encoderDownloadURLString, std::nullopt) << "no separate encoder on Linux";
        // Tiny has no download addresses in either catalogue built here.
        if (entry.name == "tiny") {
            EXPECT_EQ(entry.downloadURLString, std::nullopt);
            EXPECT_EQ(entry.encoderDownloadURLString, std::nullopt);
            continue;
        }
        const QString stem = rows[i].filenameBase;
        // For example, base gets the prefix plus "ggml-base.bin", and its encoder gets the prefix
        // plus "ggml-base-encoder.mlmodelc.zip".
        EXPECT_EQ(entry.downloadURLString, testBaseURL + stem + ".bin");
        EXPECT_EQ(entry.encoderDownloadURLString, testBaseURL + stem + "-encoder.mlmodelc.zip");
        // The model address is the same with or without encoders; only the encoder address
        // differs.
        EXPECT_EQ(linuxEntry.downloadURLString, entry.downloadURLString);
    }
}

TEST_F(ModelCatalogueTest, ProgramDownloadsFromTheHttpsFolderOfTheGgmlModels)
{
    // Default options: the real ggml folder on the public model host, and no encoder archives.
    const ModelManager manager;
    EXPECT_EQ(manager.baseDownloadURL(), "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/");
    EXPECT_EQ(modelNamed(manager, "base").downloadURLString, manager.baseDownloadURL() + "ggml-base.bin");
    EXPECT_EQ(modelNamed(manager, "base").encoderDownloadURLString, std::nullopt);
}

TEST_F(ModelCatalogueTest, CreationMakesTheModelsFolderInTheUsersDataFolder)
{
    // The environment starts with no models folder, so creation by the constructor is observable.
    ASSERT_FALSE(fs::exists(environment.modelsFolder()));
    const auto manager = makeManager();
    EXPECT_TRUE(fs::is_directory(environment.modelsFolder()));
    EXPECT_EQ(ModelManager::modelsDirectory(false), environment.modelsFolder());
    EXPECT_EQ(console.count("Created models directory at: " + environment.modelsFolder().string()), 1);

    const auto second = makeManager();
    // The second manager finds the folder already there and logs nothing.
    EXPECT_EQ(console.count("Created models directory at: " + environment.modelsFolder().string()), 1) << "only made once";
}

TEST_F(ModelCatalogueTest, CreationRemovesWhatAnInterruptedTransferExtractionOrDeletionLeft)
{
    // Real models, a user's hidden file and a name that merely contains "download-" all survive.
    // Only the .download-, .extract- and .deleted- leftovers placed below are removed.
    const std::set<std::string> kept {"ggml-base.bin", "ggml-base-encoder.mlmodelc", ".hidden-by-the-user", "notes.download-1"};
    placeBaseModel(true);
    ModelTestEnvironment::writeFile(environment.modelsFolder() / ".hidden-by-the-user", "mine");
    ModelTestEnvironment::writeFile(environment.modelsFolder() / "notes.download-1", "mine");
    ModelTestEnvironment::writeFile(environment.modelsFolder() / ".download-Ab12Cd", "half a model");
    // A leftover may be a whole folder tree, not just a file.
    ModelTestEnvironment::writeFile(environment.modelsFolder() / ".extract-Ef34Gh" / "ggml-base-encoder.mlmodelc" / "model.mil", "1");
    ModelTestEnvironment::writeFile(environment.modelsFolder() / ".deleted-Ij56Kl" / "ggml-small-encoder.mlmodelc" / "weights" / "w", "2");
    fs::create_directories(environment.root() / "fixtures" / "outside");
    ModelTestEnvironment::writeFile(environment.root() / "fixtures" / "outside" / "keep", "3");
    // A symbolic link named like a deletion leftover, pointing outside the models folder.
    fs::create_directory_symlink(environment.root() / "fixtures" / "outside", environment.modelsFolder() / ".deleted-Mn78Op");
    // The shipped model's cache: the transfer of a download of it goes; the build's copy and the
    // build's own transfer in progress stay.
    ModelTestEnvironment::writeFile(environment.shippedModelCache() / "ggml-tiny.bin", "the build's copy");
    // The build's hidden .part file in the cache stays, while the .download- leftover there is
    // removed.
    ModelTestEnvironment::writeFile(environment.shippedModelCache() / ".ggml-tiny.bin.x1y2.part", "the build's fetch");
    ModelTestEnvironment::writeFile(environment.shippedModelCache() / ".download-Qr90St", "half the shipped model");

    const auto manager = makeManager();
    EXPECT_EQ(environment.modelsFolderEntries(), kept);
    EXPECT_EQ(ModelTestEnvironment::entries(environment.shippedModelCache()),
        (std::set<std::string> {"ggml-tiny.bin", ".ggml-tiny.bin.x1y2.part"}));
    EXPECT_TRUE(fs::exists(environment.root() / "fixtures" / "outside" / "keep")) << "a link is removed, not what it points to";
    // The kept model and encoder folder make base ready right away.
    EXPECT_EQ(manager->displayStatus(modelNamed(*manager, "base")), ModelDisplayStatus::ready());
}

TEST_F(ModelCatalogueTest, FreshInstallationUsesTheShippedTinyModel)
{
    shipTinyModel();
    const auto manager = makeManager();
    for (const WhisperModelInfo& entry : manager->models()) {
        SCOPED_TRACE(entry.name.toStdString());
        const bool tiny = entry.name == "tiny";
        EXPECT_EQ(entry.availabilityStatus(), tiny ? ModelAvailabilityStatus::bundled : ModelAvailabilityStatus::needsDownload);
        EXPECT_EQ(manager->displayStatus(entry), tiny ? ModelDisplayStatus::ready() : ModelDisplayStatus::needsDownload());
        // No model has a disk size: tiny is bundled, not counted, and the others are not on disk.
        EXPECT_EQ(entry.diskSize(), std::nullopt);
    }
    const auto [modelFile, encoder] = manager->currentModelPaths();
    EXPECT_EQ(modelFile, environment.resources() / "ggml-tiny.bin");
    EXPECT_EQ(encoder, environment.resources() / "ggml-tiny-encoder.mlmodelc");
    // The log names only the file names, not full paths.
    EXPECT_THAT(console.lines(), Contains("Using selected model 'tiny'. Model: ggml-tiny.bin, Encoder: ggml-tiny-encoder.mlmodelc"));
}

TEST_F(ModelCatalogueTest, MissingShippedModelStillCountsAsBundledButNeedsADownloadAndResolvesToNothing)
{
    const auto manager = makeManager();
    const WhisperModelInfo& tiny = modelNamed(*manager, "tiny");
    // Tiny counts as bundled whether or not its file exists; only the display status and path
    // resolution look at the disk.
    EXPECT_EQ(tiny.availabilityStatus(), ModelAvailabilityStatus::bundled);
    EXPECT_EQ(manager->displayStatus(tiny), ModelDisplayStatus::needsDownload());
    // With no shipped file anywhere, both paths are empty instead of falling back to anything.
    EXPECT_EQ(manager->currentModelPaths(), std::pair(std::optional<fs::path>(), std::optional<fs::path>()));
    EXPECT_THAT(console.lines(), Contains("Using selected model 'tiny'. Model: N/A, Encoder: N/A"));
}

TEST_F(ModelCatalogueTest, TheShippedModelIsLookedForBesideTheProgramThenInTheUsersCache)
{
    const fs::path resource = environment.resources() / "ggml-tiny.bin";
    const fs::path cached = environment.shippedModelCache() / "ggml-tiny.bin";
    const struct {
        const char* name;
        bool inResources;
        bool inCache;
        std::optional<fs::path> found;
    } cases[] = {
        {"beside the program", true, false, resource},
        {"in the cache", false, true, cached},
        {"in both", true, true, resource},
        {"nowhere", false, false, std::nullopt},
    };
    // One manager for all cases: tiny's location is looked up on every call, not fixed when the
    // manager is built.
    const auto manager = makeManager();
    const WhisperModelInfo& tiny = modelNamed(*manager, "tiny");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both places are wiped for each case, so only the files the case names exist.
        fs::remove_all(environment.resources());
        fs::remove_all(environment.shippedModelCache());
        if (c.inResources)
            ModelTestEnvironment::writeFile(resource, "tiny");
        if (c.inCache)
            ModelTestEnvironment::writeFile(cached, "tiny");
        EXPECT_EQ(tiny.localModelURL(), c.found);
        EXPECT_EQ(manager->displayStatus(tiny), c.found ? ModelDisplayStatus::ready() : ModelDisplayStatus::needsDownload());
        EXPECT_EQ(manager->currentModelPaths().first, c.found);
    }
}

TEST_F(ModelCatalogueTest, AvailabilityFollowsTheFilesOnDisk)
{
    struct Case {
        const char* name;
        bool withEncoders;
        // The item list for each case.
        std::vector<std::pair<std::string, bool>> items; // name in the models folder, is a folder
        ModelAvailabilityStatus availability;
        bool ready;
    };
    const std::vector<Case> cases = {
        {"nothing", true, {}, ModelAvailabilityStatus::needsDownload, false},
        {"model file alone", true, {{"ggml-base.bin", false}}, ModelAvailabilityStatus::incomplete, false},
        {"model file and encoder folder", true, {{"ggml-base.bin", false}, {"ggml-base-encoder.mlmodelc", true}},
            ModelAvailabilityStatus::available, true},
        {"encoder name is a plain file", true, {{"ggml-base.bin", false}, {"ggml-base-encoder.mlmodelc", false}},
            ModelAvailabilityStatus::incomplete, false},
        {"encoder folder alone", true, {{"ggml-base-encoder.mlmodelc", true}}, ModelAvailabilityStatus::needsDownload, false},
        {"leftover archive plays no part", true, {{"ggml-base.bin", false}, {"ggml-base-encoder.mlmodelc.zip", false}},
            ModelAvailabilityStatus::incomplete, false},
        {"model file without encoder use", false, {{"ggml-base.bin", false}}, ModelAvailabilityStatus::available, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Wiping the folder and rebuilding the manager also recreates the folder, so each case
        // starts empty.
        fs::remove_all(environment.modelsFolder());
        const auto manager = makeManager(test.withEncoders);
        // For base with encoders, only a model file plus a real encoder folder is available. A
        // model file alone is incomplete, and an encoder folder alone still needs a download. A
        // file named like the folder or a leftover zip does not help.
        for (const auto& [name, isFolder] : test.items) {
            if (isFolder)
                fs::create_directories(environment.modelsFolder() / name);
            else
                ModelTestEnvironment::writeFile(environment.modelsFolder() / name, "x");
        }
        const WhisperModelInfo& base = modelNamed(*manager, "base");
        EXPECT_EQ(base.availabilityStatus(), test.availability);
        EXPECT_EQ(manager->displayStatus(base), test.ready ? ModelDisplayStatus::ready() : ModelDisplayStatus::needsDownload());
    }
}

TEST_F(ModelCatalogueTest, ResolutionUsesAnAvailableSelectionAndFallsBackOtherwise)
{
    shipTinyModel();
    const auto manager = makeManager();
    const std::pair tinyPaths{std::optional(environment.resources() / "ggml-tiny.bin"),
        std::optional(environment.resources() / "ggml-tiny-encoder.mlmodelc")};

    platform::UserDefaults::standard().set("selectedModelName", "base");
    // Model file without the encoder folder: base is incomplete, so resolution falls back to tiny.
    placeBaseModel(false);
    EXPECT_EQ(manager->currentModelPaths(), tinyPaths);
    EXPECT_THAT(console.lines(), Contains("Warning: Selected model 'base' is not fully available (Status: incomplete). "
                                          "Temporarily falling back to bundled tiny."));

    // Adding the encoder folder makes base available, and the same manager now resolves to it.
    placeBaseModel(true);
    EXPECT_EQ(manager->currentModelPaths(), std::pair(std::optional(environment.modelsFolder() / "ggml-base.bin"),
                                                std::optional(environment.modelsFolder() / "ggml-base-encoder.mlmodelc")));
    EXPECT_THAT(console.lines(), Contains("Using selected model 'base'. Model: ggml-base.bin, Encoder: ggml-base-encoder.mlmodelc"));

    // A name missing from the catalogue also falls back to tiny.
    platform::UserDefaults::standard().set("selectedModelName", "huge");
    EXPECT_EQ(manager->currentModelPaths(), tinyPaths);
    EXPECT_THAT(console.lines(), Contains("Warning: Selected model name 'huge' not found in definitions. Falling back."));
    EXPECT_EQ(manager->selectedModelName(), "huge") << "the fallback never changes the stored choice";
}

TEST_F(ModelCatalogueTest, ResolutionWorksFromAnotherThread)
{
    shipTinyModel();
    const auto manager = makeManager();
    std::pair<std::optional<fs::path>, std::optional<fs::path>> paths;
    // A plain std::thread with no event loop; join completes before the result is read.
    std::thread([&] { paths = manager->currentModelPaths(); }).join();
    EXPECT_EQ(paths.first, environment.resources() / "ggml-tiny.bin");
}

TEST_F(ModelCatalogueTest, SelectingStoresTheNameAndStartsNothingForTinyOrUnknownNames)
{
    const auto manager = makeManager();
    EXPECT_EQ(manager->selectedModelName(), "tiny") << "the default";
    // Neither the unknown name nor tiny starts a download, yet each name is stored.
    for (const char* name : {"huge", "tiny"}) {
        manager->selectModel(name);
        EXPECT_EQ(platform::UserDefaults::standard().string("selectedModelName"), std::optional<QString>(name));
        EXPECT_TRUE(manager->downloadState().isEmpty());
    }
    // Selecting tiny never fetches it into the models folder.
    EXPECT_FALSE(fs::exists(environment.modelsFolder() / "ggml-tiny.bin"));
}

TEST_F(ModelCatalogueTest, DisplayStatusPrefersAnErrorToARunningState)
{
    const auto manager = makeManager();
    const WhisperModelInfo& base = modelNamed(*manager, "base");

    manager->updateDownloadState("ggml-base", "Downloading Model...", std::nullopt, false);
    EXPECT_EQ(manager->displayStatus(base), ModelDisplayStatus::downloading(std::nullopt, "Downloading Model..."));
    manager->updateDownloadState("ggml-base", "Downloading Model...", 0.25, false);
    EXPECT_EQ(manager->displayStatus(base), ModelDisplayStatus::downloading(0.25, "Downloading Model..."));

    // The error is recorded later on the GUI thread, hence the wait.
    manager->handleDownloadError("ggml-base", std::nullopt, DownloadError::manager("Invalid model URL"));
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return manager->downloadErrors().contains("ggml-base"); }));
    // A later progress report while the error is recorded does not replace the error in the
    // display status.
    manager->updateDownloadState("ggml-base", "Downloading Model...", 0.5, false);
    EXPECT_EQ(manager->displayStatus(base), ModelDisplayStatus::error("Invalid model URL"));
}

TEST_F(ModelCatalogueTest, StateWrittenFromAnotherThreadArrivesOnTheGuiThread)
{
    const auto manager = makeManager();
    std::thread([&] { manager->updateDownloadState("ggml-base", "Downloading Model...", 0.5, false); }).join();
    // Right after the thread has joined, nothing is written: the update is queued to the GUI
    // thread.
    EXPECT_TRUE(manager->downloadState().isEmpty()) << "not written off the GUI thread";
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return manager->downloadProgress().value("ggml-base") == 0.5; }));
    // Clearing from another thread is queued the same way.
    std::thread([&] { manager->clearDownloadState("ggml-base"); }).join();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return manager->downloadState().isEmpty(); }));
    EXPECT_TRUE(manager->downloadProgress().isEmpty());
}

TEST_F(ModelCatalogueTest, DiskSizeCountsTheModelFileAndEveryFileUnderTheEncoderFolder)
{
    const auto manager = makeManager();
    const WhisperModelInfo& base = modelNamed(*manager, "base");
    placeBaseModel(false);
    // A model without its encoder folder has no size.
    EXPECT_EQ(base.diskSize(), std::nullopt) << "incomplete";

    placeBaseModel(true);
    ModelTestEnvironment::writeFile(environment.modelsFolder() / "ggml-base-encoder.mlmodelc" / "weights" / "deep" / ".hidden", "1234567");
    // The 10-byte model file, the 5-byte model.mil and a 7-byte hidden file nested deep in the
    // encoder folder: hidden and nested files are counted too.
    EXPECT_EQ(base.diskSize(), 10 + 5 + 7);
    EXPECT_EQ(modelNamed(*manager, "tiny").diskSize(), std::nullopt);

    ModelTestEnvironment::writeFile(environment.modelsFolder() / "ggml-base.bin", "");
    fs::remove_all(environment.modelsFolder() / "ggml-base-encoder.mlmodelc");
    fs::create_directories(environment.modelsFolder() / "ggml-base-encoder.mlmodelc" / "empty");
    ModelTestEnvironment::writeFile(environment.modelsFolder() / "ggml-base-encoder.mlmodelc" / "zero", "");
    // Every file is empty and there is an empty subfolder, so the total is zero, which is reported
    // as no size.
    EXPECT_EQ(base.diskSize(), std::nullopt) << "all files empty";
}

TEST_F(ModelCatalogueTest, UnusableDataFolderLeavesOnlyTheShippedModel)
{
    shipTinyModel();
    // A plain file where a folder of the data home is needed, so the models folder cannot be
    // created.
    ModelTestEnvironment::writeFile(environment.dataHome() / "quillfern_scribe", "a file where a folder belongs");
    const auto manager = makeManager();
    EXPECT_THAT(console.lines(), Contains(testing::StartsWith("Error creating models directory: ")));
    manager->selectModel("base");
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return manager->downloadErrors().contains("ggml-base"); }));
    // With no models folder, base's download fails at once with this message instead of reaching
    // the network.
    EXPECT_EQ(manager->downloadErrors().value("ggml-base"), "Invalid model URL");
    EXPECT_EQ(modelNamed(*manager, "base").availabilityStatus(), ModelAvailabilityStatus::needsDownload);
    // The shipped model in the resources still resolves.
    EXPECT_EQ(manager->currentModelPaths().first, environment.resources() / "ggml-tiny.bin");
}
