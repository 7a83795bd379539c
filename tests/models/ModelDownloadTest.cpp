/*
 * Runs real downloads of model files and encoder archives from a local HTTP server into a private
 * ModelTestEnvironment. Each test checks what ModelManager shows through its state, progress and
 * error maps and its signals, and what is left on disk. Transfers run off the GUI thread and their
 * reports arrive through the event loop, so tests wait with runEventLoopUntil, and cleanup of
 * temporary files may also finish late. The cases cover refused, cut, partial, compressed and
 * non-model bodies, cancelling while reports are queued, and encoder zips that are good, damaged,
 * misnamed, padded with other models or fed through a pipe. A full disk is tested on a small tmpfs
 * in a namespace of its own, and the shipped model is fetched into the user's cache, where its
 * size and SHA-1 are checked.
 */
#include "Voxtide/models/DownloadDelegate.h"
#include "Voxtide/models/ModelManager.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/models/ZipFixture.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SessionTools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modeltests;
using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::HttpResponse;
using testsupport::runEventLoopUntil;

namespace {

// A body that passes for a model file: the ggml magic number, then a pattern.
QByteArray patternBytes(qsizetype size)
{
    // The byte values follow i * 31 % 251, so the body is not uniform.
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 % 251);
    // replace overwrites the first four bytes in place; the size stays the same.
    return bytes.replace(0, 4, "lmgg");
}

// A body that takes seconds to arrive, so that a test can act while it runs.
HttpResponse slowBody()
{
    // 4 MiB sent in 16 KiB pieces, each 10 ms apart: 256 pieces, about 2.6 seconds.
    return HttpResponse{.body = patternBytes(4 << 20), .pieceDelay = 10ms, .pieceSize = 16 << 10};
}

// Set only in the rerun's environment, so the rerun executes the test body instead of starting yet
// another process.
const char* const ownMountNamespaceVariable = "VOXTIDE_TEST_IN_OWN_MOUNT_NAMESPACE";

bool inOwnMountNamespace() { return qEnvironmentVariableIsSet(ownMountNamespaceVariable); }

// Runs the current test again in a process of its own, in a user and mount namespace of its own
// that maps the account to itself and keeps the capabilities it has there: there any account may
// mount a small file system, which only root may do outside. That run's output and result are
// this one's; it ends with this process, were that killed at a timeout.
void runAgainInOwnMountNamespace()
{
    const QStringList ownNamespace{"--user", "--map-current-user", "--keep-caps", "--mount", "--kill-child", "--"};
    // A trial run of "true" tells whether this system allows such namespaces; if not, the test is
    // skipped.
    if (!testsupport::runTool("unshare", ownNamespace + QStringList{"true"}))
        GTEST_SKIP() << "cannot make a user and mount namespace here";
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ownMountNamespaceVariable, "1");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // PR_SET_PDEATHSIG makes the kernel send the child SIGKILL when this process dies.
    run.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The filter makes the rerun execute only the current test.
    run.start("unshare", ownNamespace + QStringList{QCoreApplication::applicationFilePath(),
        QStringLiteral("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
    // -1 waits without a time limit.
    ASSERT_TRUE(run.waitForFinished(-1));
    const QString output = QString::fromUtf8(run.readAll());
    std::cout << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << "the test ran there and passed";
}

struct ModelDownloadTest : testing::Test {
    ModelTestEnvironment environment;
    testsupport::ConsoleCapture console;
    testsupport::LoopbackHttpServer server;
    // Members are built in order of declaration, so server exists and has its base URL before this
    // initializer runs.
    std::unique_ptr<ModelManager> manager = makeManager(false);

    // The manager's constructor has already logged the folder's creation.
    void SetUp() override { console.clear(); } // the models folder's creation is not what is tested here

    std::unique_ptr<ModelManager> makeManager(bool withEncoders)
    {
        return std::make_unique<ModelManager>(ModelManager::Options{server.baseURL(), withEncoders});
    }

    void useEncoders()
    {
        // Assigning destroys the previous manager.
        manager = makeManager(true);
        console.clear();
    }

    const WhisperModelInfo& base() const { return modelNamed(*manager, "base"); }
    fs::path modelFile() const { return environment.modelsFolder() / "ggml-base.bin"; }
    fs::path encoderFolder() const { return environment.modelsFolder() / "ggml-base-encoder.mlmodelc"; }
    fs::path archive() const { return environment.modelsFolder() / "ggml-base-encoder.mlmodelc.zip"; }

    bool isIdle() const
    {
        // Idle means the model has neither a state entry nor a progress entry.
        return !manager->downloadState().contains("ggml-base") && !manager->downloadProgress().contains("ggml-base");
    }

    bool waitForError() const
    {
        return runEventLoopUntil([&] { return manager->downloadErrors().contains("ggml-base"); });
    }

    // Every progress value the GUI thread sees for the model, in order.
    std::vector<double> recordProgress()
    {
        auto values = std::make_shared<std::vector<double>>();
        // The manager is the receiver context, so the slot runs on the GUI thread and is dropped
        // when the manager is destroyed. A test that replaces the manager afterwards records
        // nothing more.
        QObject::connect(manager.get(), &ModelManager::downloadProgressChanged, manager.get(), [this, values] {
            if (manager->downloadProgress().contains("ggml-base"))
                values->push_back(manager->downloadProgress().value("ggml-base"));
        });
        progressValues = values;
        // The return value is empty; the values collect in progressValues as signals arrive.
        return {};
    }
    std::shared_ptr<std::vector<double>> progressValues;

    QByteArray zipBytes(const std::vector<ZipItem>& items, const char* damagedMarker = nullptr)
    {
        const fs::path path = environment.root() / "fixtures" / "served.zip";
        writeZip(path, items);
        // With a marker, damageBytes alters the written archive at that text before the bytes are
        // read back.
        if (damagedMarker != nullptr)
            damageBytes(path, damagedMarker);
        return QByteArray::fromStdString(ModelTestEnvironment::readFile(path));
    }

    long requestsFor(const QString& path) const { return server.requestedPaths().count(path); }
};

} // namespace

TEST_F(ModelDownloadTest, DownloadedModelFileIsMovedIntoPlaceAndReady)
{
    const QByteArray body = patternBytes(3 << 20);
    // 3 MiB in 256 KiB pieces is 12 pieces, which gives several progress reports before the end.
    server.serve("/ggml-base.bin", HttpResponse{.body = body, .pieceSize = 256 << 10});
    recordProgress();

    manager->downloadModel(base());
    // The downloading status at zero is set before downloadModel returns.
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::downloading(0.0, "Downloading Model..."));
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready() && isIdle(); }));

    EXPECT_EQ(ModelTestEnvironment::readFile(modelFile()), body.toStdString());
    EXPECT_EQ(environment.modelsFolderEntries(), std::set<std::string>{"ggml-base.bin"}) << "no temporary file left";
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    ASSERT_FALSE(progressValues->empty());
    EXPECT_TRUE(std::ranges::is_sorted(*progressValues)) << "progress arrives in order";
    // The last value the GUI thread sees is complete.
    EXPECT_EQ(progressValues->back(), 1.0);
    EXPECT_THAT(console.lines(), testing::IsSupersetOf({std::string("Starting model download: ggml-base.bin"),
                                     "File moved successfully to " + modelFile().string(),
                                     std::string("Model 'ggml-base' download process complete.")}));
}

TEST_F(ModelDownloadTest, ServerRefusalIsRecordedAndLeavesNoFile)
{
    manager->downloadModel(base()); // nothing is served: 404
    ASSERT_TRUE(waitForError());
    // The HTTP status goes into the error text.
    EXPECT_EQ(manager->downloadErrors().value("ggml-base"), "Server error: HTTP 404");
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::error("Server error: HTTP 404"));
    EXPECT_TRUE(isIdle());
    EXPECT_THAT(environment.modelsFolderEntries(), IsEmpty());
}

TEST_F(ModelDownloadTest, WithoutALengthProgressStaysAtZeroUntilTheFileIsInPlace)
{
    // No Content-Length, so no fraction can be computed.
    server.serve("/ggml-base.bin", HttpResponse{.body = patternBytes(2 << 20), .sendsLength = false, .pieceSize = 128 << 10});
    std::vector<ModelDisplayStatus> seen;
    QObject::connect(manager.get(), &ModelManager::changed, manager.get(), [&] { seen.push_back(manager->displayStatus(base())); });

    manager->downloadModel(base());
    ASSERT_TRUE(runEventLoopUntil([&] { return isIdle(); }));

    EXPECT_TRUE(fs::exists(modelFile()));
    // At least one downloading status plus the final clearing.
    ASSERT_GE(seen.size(), 2u);
    seen.pop_back(); // the state cleared at the end
    for (const ModelDisplayStatus& status : seen)
        EXPECT_EQ(status, ModelDisplayStatus::downloading(0.0, "Downloading Model..."));
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::ready());
}

TEST_F(ModelDownloadTest, ConnectionDroppedMidBodyRecordsTheNetworkErrorAndLeavesNothing)
{
    // The connection closes after 1 MiB of a 2 MiB body.
    server.serve("/ggml-base.bin", HttpResponse{.body = patternBytes(2 << 20), .dropAfter = 1 << 20, .pieceSize = 64 << 10});
    manager->downloadModel(base());
    ASSERT_TRUE(waitForError());
    const QString error = manager->downloadErrors().value("ggml-base");
    EXPECT_FALSE(error.isEmpty());
    // The error comes from the network layer, not from an HTTP status.
    EXPECT_FALSE(error.startsWith("Server error")) << error.toStdString();
    EXPECT_TRUE(isIdle());
    // Leftovers are removed asynchronously.
    ASSERT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
}

TEST_F(ModelDownloadTest, OnlyTheWholeFileBecomesTheModel)
{
    const QByteArray model = patternBytes(1 << 20);
    const QByteArray half = model.first(model.size() / 2);
    // For the 1 MiB model, half is 524288 bytes, so this header reads "bytes 0-524287/1048576".
    const QByteArray halfRange = "Content-Range: bytes 0-" + QByteArray::number(half.size() - 1) + "/"
        + QByteArray::number(model.size()) + "\r\n";
    const QByteArray wholeRange = "Content-Range: bytes 0-" + QByteArray::number(model.size() - 1) + "/"
        + QByteArray::number(model.size()) + "\r\n";
    const struct {
        const char* name;
        HttpResponse response;
    } answers[] = {
        {"half the file as partial content", {.status = 206, .body = half, .extraHeaders = halfRange}},
        {"all of it as partial content", {.status = 206, .body = model, .extraHeaders = wholeRange}},
        {"a body shorter than its announced length", {.body = model, .dropAfter = half.size()}},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        server.serve("/ggml-base.bin", answer.response);
        manager->downloadModel(base());
        ASSERT_TRUE(waitForError());
        EXPECT_FALSE(manager->downloadErrors().value("ggml-base").isEmpty());
        EXPECT_TRUE(isIdle());
        EXPECT_NE(manager->displayStatus(base()), ModelDisplayStatus::ready());
        EXPECT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
    }

    server.serve("/ggml-base.bin", HttpResponse{.body = model});
    manager->downloadModel(base()); // Retry fetches again
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready() && isIdle(); }));
    EXPECT_EQ(ModelTestEnvironment::readFile(modelFile()), model.toStdString());
    // No request ever asked for a range, so a retry starts from the beginning instead of resuming.
    for (const QByteArray& head : server.requestHeads())
        EXPECT_FALSE(head.contains("\r\nRange:")) << head.toStdString();
}

TEST_F(ModelDownloadTest, CancelLeavesNoStateNoErrorAndNoFileEvenWithReportsOnTheWay)
{
    server.serve("/ggml-base.bin", slowBody());
    manager->downloadModel(base());
    // Waits until the transfer has really started sending data.
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->downloadProgress().value("ggml-base") > 0.0; }));
    // Keep the GUI thread busy while the transfer goes on, so reports queue up behind the cancel.
    QThread::msleep(200);
    manager->cancelDownload(base());
    // Cancelling clears the state at once, synchronously.
    EXPECT_TRUE(isIdle());

    int lateChanges = 0;
    // Connected after the cancel, so any state change that follows comes from a report that
    // arrived late.
    QObject::connect(manager.get(), &ModelManager::downloadStateChanged, manager.get(), [&] { ++lateChanges; });
    ASSERT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
    // Runs events for 300 ms to deliver everything that was queued.
    runEventLoopUntil([] { return false; }, 300ms);

    EXPECT_EQ(lateChanges, 0) << "a report queued before the cancel brought a status back";
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::needsDownload());
}

TEST_F(ModelDownloadTest, SecondDownloadWhileOneRunsChangesNothing)
{
    server.serve("/ggml-base.bin", slowBody());
    manager->downloadModel(base());
    // The second call finds the download active and returns without a new request.
    manager->downloadModel(base());
    manager->selectModel("base"); // selecting a model that is downloading only selects it
    EXPECT_EQ(console.count("Download process already active for 'ggml-base'"), 1);
    EXPECT_EQ(console.count("Starting model download: ggml-base.bin"), 1);
    EXPECT_EQ(manager->selectedModelName(), "base");
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->downloadProgress().value("ggml-base") > 0.0; }));
    // Exactly one request reached the server.
    EXPECT_EQ(requestsFor("/ggml-base.bin"), 1);
    // Cancelling leaves no transfer running when the fixture is torn down.
    manager->cancelDownload(base());
}

TEST_F(ModelDownloadTest, SelectingAMissingModelDownloadsIt)
{
    server.serve("/ggml-base.bin", HttpResponse{.body = patternBytes(1000)});
    // Selecting a model that is not on disk starts its download.
    manager->selectModel("base");
    ASSERT_TRUE(runEventLoopUntil([&] { return fs::exists(modelFile()) && isIdle(); }));
    EXPECT_EQ(base().availabilityStatus(), ModelAvailabilityStatus::available);
    EXPECT_EQ(manager->currentModelPaths().first, modelFile());
}

TEST_F(ModelDownloadTest, NothingToDoForAModelAlreadyPresentTheShippedOneToo)
{
    ModelTestEnvironment::writeFile(environment.resources() / "ggml-tiny.bin", "tiny");
    ModelTestEnvironment::writeFile(modelFile(), "model");
    manager->downloadModel(modelNamed(*manager, "tiny"));
    manager->downloadModel(base());
    // Both calls return before any transfer starts, and the log holds exactly these two lines in
    // order.
    EXPECT_THAT(console.lines(), ElementsAre("Model 'ggml-tiny' files are already present.", "Model 'ggml-base' files are already present."));
    EXPECT_TRUE(manager->downloadState().isEmpty());
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
}

TEST_F(ModelDownloadTest, DeletingTheSelectedModelFallsBackToTiny)
{
    ModelTestEnvironment::writeFile(environment.resources() / "ggml-tiny.bin", "tiny");
    ModelTestEnvironment::writeFile(modelFile(), "model");
    manager->selectModel("base");
    EXPECT_TRUE(manager->downloadState().isEmpty()) << "an available model is only selected";

    manager->deleteModel(base());
    EXPECT_THAT(console.lines(), Contains("Removed model bin at: " + modelFile().string()));
    EXPECT_FALSE(fs::exists(modelFile()));
    // Deleting does not change the stored choice; only resolution falls back.
    EXPECT_EQ(manager->selectedModelName(), "base");
    EXPECT_EQ(manager->currentModelPaths().first, environment.resources() / "ggml-tiny.bin");
    EXPECT_THAT(console.lines(), Contains("Warning: Selected model 'base' is not fully available (Status: needsDownload). "
                                          "Temporarily falling back to bundled tiny."));
}

TEST_F(ModelDownloadTest, DeletingAModelNotOnDiskClearsItsError)
{
    manager->downloadModel(base());
    ASSERT_TRUE(waitForError());
    console.clear();
    // Deleting a model with no files on disk still clears its error and logs no removal.
    manager->deleteModel(base());
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    EXPECT_TRUE(isIdle());
    EXPECT_THAT(console.lines(), testing::Not(Contains(testing::StartsWith("Removed"))));
}

TEST_F(ModelDownloadTest, ModelThenEncoderAreDownloadedAndTheEncoderExtracted)
{
    useEncoders();
    server.serve("/ggml-base.bin", HttpResponse{.body = patternBytes(1 << 20)});
    server.serve("/ggml-base-encoder.mlmodelc.zip", HttpResponse{.body = zipBytes(goodEncoderItems("ggml-base"))});
    QStringList states;
    QObject::connect(manager.get(), &ModelManager::downloadStateChanged, manager.get(), [&] {
        const QString state = manager->downloadState().value("ggml-base");
        // Only changes to a new text are kept, so repeated reports of one phase appear once.
        if (!state.isEmpty() && (states.isEmpty() || states.back() != state))
            states.append(state);
    });

    manager->downloadModel(base());
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready() && isIdle(); }));

    // The phases run in this order: model, then encoder archive, then extraction.
    EXPECT_THAT(states, ElementsAre("Downloading Model...", "Downloading Encoder...", "Extracting Encoder..."));
    EXPECT_EQ(ModelTestEnvironment::readFile(encoderFolder() / "model.mil"), "ENCODER-PROGRAM-BYTES");
    EXPECT_EQ(environment.modelsFolderEntries(), (std::set<std::string>{"ggml-base.bin", "ggml-base-encoder.mlmodelc"}));
    // 1 MiB of model plus the 21 bytes of model.mil plus 4096.
    EXPECT_EQ(base().diskSize(), (1 << 20) + 21 + 4096);
    // measureDiskSize returns a future that finishes later, so the loop runs until it does.
    QFuture<std::optional<std::int64_t>> measured = manager->measureDiskSize(base());
    ASSERT_TRUE(runEventLoopUntil([&] { return measured.isFinished(); }));
    EXPECT_EQ(measured.result(), (1 << 20) + 21 + 4096);
    EXPECT_THAT(console.lines(), Contains("Starting encoder download: ggml-base-encoder.mlmodelc.zip"));
    EXPECT_TRUE(environment.strayItems().empty());
}

TEST_F(ModelDownloadTest, ArchiveOnDiskIsExtractedOnceWithoutATransfer)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    writeZip(archive(), goodEncoderItems("ggml-base"));

    manager->downloadModel(base());
    // Extraction of the archive already on disk starts within the call, without any progress
    // fraction.
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::downloading(std::nullopt, "Extracting Encoder..."));
    manager->downloadModel(base()); // must not extract the same archive a second time
    // The second call was refused, so the archive is extracted only once.
    EXPECT_THAT(console.lines(), ElementsAre("Encoder zip exists, attempting unzip: ggml-base-encoder.mlmodelc.zip",
                                     "Download process already active for 'ggml-base'"));

    ASSERT_TRUE(runEventLoopUntil([&] { return isIdle(); }));
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::ready());
    // The archive is removed after a successful extraction.
    EXPECT_FALSE(fs::exists(archive()));
    EXPECT_TRUE(server.requestedPaths().isEmpty());
}

TEST_F(ModelDownloadTest, CancelDuringExtractionRemovesTheStatusAndTheOutcomeShowsLater)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    writeZip(archive(), goodEncoderItems("ggml-base"));
    manager->downloadModel(base());
    // Cancelling removes the status, but the extraction already under way still finishes.
    manager->cancelDownload(base());
    EXPECT_TRUE(isIdle());
    ASSERT_TRUE(runEventLoopUntil([&] { return !fs::exists(archive()); }));
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready(); }));
    EXPECT_TRUE(isIdle());
}

TEST_F(ModelDownloadTest, FailedExtractionRemovesEverythingAndRetryFetchesTheArchiveAgain)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    server.serve("/ggml-base-encoder.mlmodelc.zip",
        HttpResponse{.body = zipBytes(goodEncoderItems("ggml-base"), "ENCODER-PROGRAM-BYTES")});

    manager->downloadModel(base());
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::error("Failed to extract encoder"));
    EXPECT_THAT(console.lines(), Contains(testing::StartsWith("Error during unzipping encoder for 'ggml-base': ")));
    // Only the model file remains; the archive and partial encoder are gone.
    EXPECT_EQ(environment.modelsFolderEntries(), std::set<std::string>{"ggml-base.bin"});

    server.serve("/ggml-base-encoder.mlmodelc.zip", HttpResponse{.body = zipBytes(goodEncoderItems("ggml-base"))});
    manager->downloadModel(base()); // Retry
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready(); }));
    // The failed archive was not kept, so the retry requests it a second time.
    EXPECT_EQ(requestsFor("/ggml-base-encoder.mlmodelc.zip"), 2);
}

TEST_F(ModelDownloadTest, ArchiveWithAnotherFolderNameLeavesTheModelIncomplete)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    // The archive holds an encoder folder under another model's name.
    server.serve("/ggml-base-encoder.mlmodelc.zip", HttpResponse{.body = zipBytes(goodEncoderItems("ggml-other"))});

    manager->downloadModel(base());
    ASSERT_TRUE(runEventLoopUntil([&] { return requestsFor("/ggml-base-encoder.mlmodelc.zip") == 1 && isIdle(); }));
    ASSERT_TRUE(runEventLoopUntil([&] { return !fs::exists(archive()); }));
    // No error is recorded, yet base stays incomplete because its own encoder folder never
    // appears.
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    EXPECT_EQ(base().availabilityStatus(), ModelAvailabilityStatus::incomplete);

    manager->downloadModel(base());
    // A new download fetches the archive again.
    ASSERT_TRUE(runEventLoopUntil([&] { return requestsFor("/ggml-base-encoder.mlmodelc.zip") == 2 && isIdle(); }));
}

TEST_F(ModelDownloadTest, DeletingRemovesModelEncoderAndArchive)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    ModelTestEnvironment::writeFile(encoderFolder() / "model.mil", "encoder");
    ModelTestEnvironment::writeFile(archive(), "archive");
    manager->deleteModel(base());
    EXPECT_THAT(console.lines(), ElementsAre("Removed model bin at: " + modelFile().string(),
                                     "Removed model encoder at: " + encoderFolder().string()));
    EXPECT_FALSE(fs::exists(encoderFolder())) << "gone from its place at once";
    EXPECT_EQ(base().availabilityStatus(), ModelAvailabilityStatus::needsDownload);
    // The remaining entries are gone once the asynchronous cleanup has finished.
    EXPECT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
}

TEST_F(ModelDownloadTest, WhatIsNotAModelNeverBecomesTheModel)
{
    QByteArray damagedGzip = gzipped(patternBytes(1 << 20));
    // Flipping bits of one byte in the middle breaks the gzip stream.
    damagedGzip[damagedGzip.size() / 2] = static_cast<char>(damagedGzip[damagedGzip.size() / 2] ^ 0x55);
    const struct {
        const char* name;
        HttpResponse response;
    } answers[] = {
        {"an error page", {.body = "<!DOCTYPE html><html><body>Rate limited</body></html>", .extraHeaders = "Content-Type: text/html\r\n"}},
        {"a gzip bomb", {.body = gzipped(QByteArray(64 << 20, '\0')), .extraHeaders = "Content-Encoding: gzip\r\n"}},
        {"a damaged gzip stream", {.body = damagedGzip, .extraHeaders = "Content-Encoding: gzip\r\n"}},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        server.serve("/ggml-base.bin", answer.response);
        manager->downloadModel(base());
        ASSERT_TRUE(waitForError());
        // All three answers end in the same error text.
        EXPECT_EQ(manager->downloadErrors().value("ggml-base"), "The downloaded file is not a Whisper model");
        EXPECT_TRUE(isIdle());
        EXPECT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
    }

    const QByteArray model = patternBytes(1 << 20);
    server.serve("/ggml-base.bin", HttpResponse{.body = model});
    manager->downloadModel(base()); // Retry fetches again
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(base()) == ModelDisplayStatus::ready() && isIdle(); }));
    EXPECT_EQ(ModelTestEnvironment::readFile(modelFile()), model.toStdString());
    for (const QByteArray& head : server.requestHeads())
        EXPECT_TRUE(head.contains("\r\nAccept-Encoding: identity\r\n")) << head.toStdString();
}

TEST_F(ModelDownloadTest, AFullDiskFailsWithTheSystemsReasonAndLeavesNothing)
{
    if (!inOwnMountNamespace()) {
        // The rerun reports this test's result; this process does nothing more.
        runAgainInOwnMountNamespace();
        return;
    }
    // The data folder on a file system of 1 MiB.
    fs::create_directories(environment.dataHome());
    // A 1 MiB tmpfs, so a 3 MiB body cannot fit.
    ASSERT_EQ(mount("tmpfs", environment.dataHome().c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    struct Unmount {
        fs::path at;
        // MNT_DETACH unmounts even while files on it are still open.
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{environment.dataHome()};
    // A new manager creates its models folder on the tmpfs.
    manager = makeManager(false);
    server.serve("/ggml-base.bin", HttpResponse{.body = patternBytes(3 << 20), .pieceSize = 256 << 10});

    manager->downloadModel(base());
    ASSERT_TRUE(waitForError());
    EXPECT_EQ(manager->downloadErrors().value("ggml-base"), "No space left on device");
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(runEventLoopUntil([&] { return environment.modelsFolderEntries().empty(); }));
    // Destroys the manager before the Unmount guard runs at the end of scope; the fixture's
    // manager would otherwise outlive the mount.
    manager.reset();
}

TEST_F(ModelDownloadTest, ExtractionPlacesOnlyTheModelsOwnEncoderFolder)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    std::vector<ZipItem> items = goodEncoderItems("ggml-base");
    // Entries for another model, placed next to base's encoder in the same archive.
    items.push_back({"ggml-small.bin", "planted model", ZipItem::Kind::file});
    items.push_back({"ggml-small-encoder.mlmodelc/", "", ZipItem::Kind::folder});
    items.push_back({"ggml-small-encoder.mlmodelc/model.mil", "planted encoder", ZipItem::Kind::file});
    writeZip(archive(), items);

    manager->downloadModel(base());
    ASSERT_TRUE(runEventLoopUntil([&] { return isIdle() && !fs::exists(archive()); }));
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::ready());
    // Only base's encoder folder is placed; the extra file and folder from the archive are not.
    EXPECT_EQ(environment.modelsFolderEntries(), (std::set<std::string>{"ggml-base.bin", "ggml-base-encoder.mlmodelc"}));
}

TEST_F(ModelDownloadTest, AnExtractionUnderWayNeverCountsAsReady)
{
    useEncoders();
    ModelTestEnvironment::writeFile(modelFile(), "model");
    // The archive arrives through a pipe: the first half, then a pause the test decides.
    const std::string bytes = zipBytes(goodEncoderItems("ggml-base")).toStdString();
    // The local file header signature of the archive's last entry. Everything before it is written
    // now, and the rest later.
    const std::size_t lastEntry = bytes.rfind("PK\x03\x04");
    ASSERT_EQ(mkfifo(archive().c_str(), 0600), 0);
    // On Linux, opening a FIFO read-write returns at once instead of waiting for a reader.
    const int pipe = open(archive().c_str(), O_RDWR); // does not wait for the reader
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(write(pipe, bytes.data(), lastEntry), static_cast<ssize_t>(lastEntry));

    manager->downloadModel(base());
    // The first file of the encoder is extracted somewhere before the test lets the rest through.
    const auto extractedFirstFile = [&] {
        std::error_code error;
        // The error_code overloads stop quietly if entries vanish while the extraction moves them.
        for (fs::recursive_directory_iterator entry(environment.modelsFolder(), error), end; !error && entry != end; entry.increment(error))
            if (entry->path().filename() == "model.mil")
                return true;
        return false;
    };
    const bool extractedSome = runEventLoopUntil(extractedFirstFile);
    // The encoder folder is not in its place while extraction is incomplete.
    EXPECT_FALSE(fs::exists(encoderFolder()));
    EXPECT_EQ(base().availabilityStatus(), ModelAvailabilityStatus::incomplete);

    // Lets the rest through before asserting, so a failure cannot leave the extraction waiting on
    // the pipe.
    EXPECT_EQ(write(pipe, bytes.data() + lastEntry, bytes.size() - lastEntry), static_cast<ssize_t>(bytes.size() - lastEntry));
    close(pipe);
    ASSERT_TRUE(extractedSome);
    ASSERT_TRUE(runEventLoopUntil([&] { return isIdle() && !fs::exists(archive()); }));
    EXPECT_EQ(manager->displayStatus(base()), ModelDisplayStatus::ready());
    EXPECT_EQ(environment.modelsFolderEntries(), (std::set<std::string>{"ggml-base.bin", "ggml-base-encoder.mlmodelc"}));
}

// The shipped model, missing beside the program, fetched as the build fetches it: a small generated
// file stands in for it, with its own size and SHA-1.
struct ShippedModelDownloadTest : ModelDownloadTest {
    QByteArray body = patternBytes(2 << 20);
    fs::path cachedModel = environment.shippedModelCache() / "ggml-tiny.bin";

    ShippedModelDownloadTest()
    {
        // The third option gives the size and SHA-1 the shipped model's file must have.
        manager = std::make_unique<ModelManager>(ModelManager::Options{server.baseURL(), false, expected(body)});
        console.clear();
    }

    static ExpectedFile expected(const QByteArray& bytes)
    {
        // Hex SHA-1 of the bytes, paired with their length.
        return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()};
    }
    const WhisperModelInfo& tiny() const { return modelNamed(*manager, "tiny"); }
    bool isTinyIdle() const { return !manager->downloadState().contains("ggml-tiny") && !manager->downloadProgress().contains("ggml-tiny"); }
    std::set<std::string> cacheEntries() const
    {
        std::set<std::string> names;
        std::error_code error;
        // With the error_code overload, a missing cache folder just yields an empty set.
        for (const auto& entry : fs::directory_iterator(environment.shippedModelCache(), error))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(ShippedModelDownloadTest, AMissingShippedModelNeedsADownloadThatLandsInTheUsersCache)
{
    EXPECT_EQ(manager->displayStatus(tiny()), ModelDisplayStatus::needsDownload());
    manager->selectModel("tiny");
    // Selecting the shipped model never starts a download; only downloadModel does.
    EXPECT_TRUE(isTinyIdle()) << "selecting the shipped model never downloads it";
    server.serve("/ggml-tiny.bin", HttpResponse{.body = body, .pieceSize = 256 << 10});
    std::vector<double> progress;
    QObject::connect(manager.get(), &ModelManager::downloadProgressChanged, manager.get(), [&] {
        if (manager->downloadProgress().contains("ggml-tiny"))
            progress.push_back(manager->downloadProgress().value("ggml-tiny"));
    });

    manager->downloadModel(tiny());
    EXPECT_EQ(manager->displayStatus(tiny()), ModelDisplayStatus::downloading(0.0, "Downloading Model..."));
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(tiny()) == ModelDisplayStatus::ready() && isTinyIdle(); }));

    EXPECT_EQ(ModelTestEnvironment::readFile(cachedModel), body.toStdString());
    EXPECT_EQ(cacheEntries(), std::set<std::string>{"ggml-tiny.bin"}) << "no temporary file left";
    // The file lands in the user's cache, never in the models folder.
    EXPECT_THAT(environment.modelsFolderEntries(), IsEmpty());
    EXPECT_EQ(server.requestedPaths(), QStringList{"/ggml-tiny.bin"});
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::ranges::is_sorted(progress));
    EXPECT_EQ(progress.back(), 1.0);
    // Resolution now finds the cached copy, with no encoder.
    EXPECT_EQ(manager->currentModelPaths().first, cachedModel);
    EXPECT_THAT(console.lines(), Contains("Using selected model 'tiny'. Model: ggml-tiny.bin, Encoder: N/A"));
}

TEST_F(ShippedModelDownloadTest, AFileOfAnotherSizeOrHashIsRefusedAndRetryFetchesItAgain)
{
    QByteArray otherBytes = body;
    // The size is the same but one byte differs, so only the hash check can refuse it.
    otherBytes[otherBytes.size() / 2] = 'x';
    const struct {
        const char* name;
        HttpResponse response;
        QString error;
    } cases[] = {
        {"another file of the same size", {.body = otherBytes}, DownloadDelegate::notTheExpectedFileDescription},
        {"one byte more", {.body = body + 'x'}, DownloadDelegate::notTheExpectedFileDescription},
        {"one byte less", {.body = body.chopped(1)}, DownloadDelegate::notTheExpectedFileDescription},
        {"not served", {.status = 404, .body = "no such file"}, "Server error: HTTP 404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/ggml-tiny.bin", c.response);
        manager->downloadModel(tiny());
        ASSERT_TRUE(runEventLoopUntil([&] { return manager->downloadErrors().contains("ggml-tiny"); }));
        EXPECT_EQ(manager->displayStatus(tiny()), ModelDisplayStatus::error(c.error));
        EXPECT_TRUE(isTinyIdle());
        EXPECT_TRUE(runEventLoopUntil([&] { return cacheEntries().empty(); })) << "nothing of the refused file is left";
        // A refused file leaves nothing to resolve to.
        EXPECT_EQ(manager->currentModelPaths().first, std::nullopt);
    }
    server.serve("/ggml-tiny.bin", HttpResponse{.body = body});
    manager->downloadModel(tiny());
    // The error is cleared within the call, before the transfer starts.
    EXPECT_TRUE(manager->downloadErrors().isEmpty()) << "the retry clears the error";
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->displayStatus(tiny()) == ModelDisplayStatus::ready() && isTinyIdle(); }));
    EXPECT_EQ(ModelTestEnvironment::readFile(cachedModel), body.toStdString());
}

TEST_F(ShippedModelDownloadTest, CancelLeavesNothingInTheCache)
{
    // 2 MiB sent in 16 KiB pieces, each 10 ms apart: 128 pieces, about 1.3 seconds.
    server.serve("/ggml-tiny.bin", HttpResponse{.body = body, .pieceDelay = 10ms, .pieceSize = 16 << 10});
    manager->downloadModel(tiny());
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->downloadProgress().value("ggml-tiny") > 0.0; }));
    manager->cancelDownload(tiny());
    // Cancelling brings back needsDownload at once.
    EXPECT_EQ(manager->displayStatus(tiny()), ModelDisplayStatus::needsDownload());
    EXPECT_TRUE(runEventLoopUntil([&] { return cacheEntries().empty(); }));
    EXPECT_TRUE(manager->downloadErrors().isEmpty());
    EXPECT_EQ(manager->displayStatus(tiny()), ModelDisplayStatus::needsDownload());
}
