/*
 * Exercises WhisperContext and AsyncWhisper end to end against small generated model files. The
 * cases cover the speech check that rejects short or quiet buffers, loading once and reusing a
 * model, and reloading on another path. They also cover remembering a refused file until it
 * changes, the busy error for overlapping runs, and the keep-alive timer. Transcriptions run on
 * worker threads through std::async while the test thread turns the Qt event loop. ConsoleCapture
 * records printed lines, and many tests compare them exactly, so wording and order are part of the
 * behaviour checked.
 */
#include "Voxtide/engine/AsyncWhisper.h"
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperParams.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SyntheticAudio.h"
#include "tests/support/TestModelGenerator.h"

#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <format>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <latch>
#include <sys/mman.h>
#include <thread>

using testing::Contains;
using testing::IsEmpty;
using testsupport::ConsoleCapture;
using testsupport::runEventLoopUntil;
using testsupport::voiced;
namespace fs = std::filesystem;

namespace {

// With the scripted small model, every successful run below yields the fixed text " Hello world.".
const fs::path modelsDir = VOXTIDE_TEST_MODELS_DIR;
const fs::path scriptedModel = modelsDir / "scripted-small.bin";
const fs::path scriptedTinyModel = modelsDir / "scripted-tiny.bin";

// The first line each load attempt prints, missing files included.
std::string loadingLine(const fs::path& path) { return std::format("WhisperContext: Loading model from {}...", path.string()); }
// The same line for every successful load, whatever the path.
const std::string loadedLine = "WhisperContext: Model loaded and locked in RAM with use_gpu=true, flash_attn=true";

// The line a load prints for pinning a copy of the file now. Whether this process may lock that many
// more bytes (the memory-lock limit, 8 MiB for an ordinary account, none for root) is asked of
// the system with a lock of the same size, so the test holds under any limit.
std::string pinLine(const fs::path& path)
{
    const std::size_t size = fs::file_size(path);
    // An anonymous private mapping of the model's size probes the lock limit without touching the
    // file.
    void* probe = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(probe, MAP_FAILED);
    const bool locked = mlock(probe, size) == 0;
    // errno is saved right after mlock, before munmap can overwrite it.
    const int error = errno;
    // Unmapping drops the probe's lock, so the real load sees the same budget the probe did.
    munmap(probe, size);
    const std::string name = path.filename().string();
    // For example, a model larger than 8 MiB under an ordinary account gives the warning form,
    // with the errno the probe saw.
    if (locked)
        return std::format("Zero-Swap: mlock succeeded for {} bytes ({}).", size, name);
    return std::format("Zero-Swap: mlock warning: errno={} ({}).", error, name);
}

// Runs a transcription on a worker thread (as the program does) while the GUI thread's event loop
// delivers the result.
std::expected<std::string, TranscriptionError> transcribeOffGuiThread(WhisperContext& context,
    std::vector<float> samples, const fs::path& model)
{
    // The samples are moved into the task. context and model are captured by reference, which
    // holds because this function waits for the result before returning.
    auto pending = std::async(std::launch::async,
        [&context, &model, samples = std::move(samples)]() mutable { return context.transcribe(std::move(samples), model); });
    // A zero-length wait only polls, so the event loop keeps turning until the worker finishes. If
    // the loop gives up, the expectation fails, but get still blocks until the task ends.
    EXPECT_TRUE(runEventLoopUntil([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return pending.get();
}

} // namespace

TEST(WhisperContextSpeechCheck, RejectsShortOrQuietBuffersWithTheirLines)
{
    // 4800 samples is the 300 ms bound at 16 kHz, so 4799 is one sample short. Constant 0.02 has
    // RMS and peak both 0.02 and passes, so the peak bound is inclusive. Each rejection prints
    // exactly one VAD line, and each pass prints nothing.
    const struct {
        const char* name;
        std::vector<float> samples;
        bool expected;
        std::string line;
    } cases[] = {
        {"4799 loud samples", voiced(4799), false,
            "WhisperContext VAD: Buffer duration 4799 samples is under 300ms (4800 samples). Aborting."},
        {"4800 zeros", std::vector<float>(4800, 0.0f), false,
            "WhisperContext VAD: Detected dead air/silence (RMS: 0.0, Peak: 0.0). Aborting."},
        {"constant 0.02: peak exactly at the bound passes", std::vector<float>(4800, 0.02f), true, ""},
        {"4800 loud samples", voiced(4800), true, ""},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps one row's lines out of the next row's check.
        ConsoleCapture console;
        EXPECT_EQ(WhisperContext::hasMeaningfulSpeech(c.samples), c.expected) << c.name;
        if (c.line.empty())
            EXPECT_THAT(console.lines(), IsEmpty()) << c.name;
        else
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.line}) << c.name;
    }
}

TEST(WhisperContextSpeechCheck, OneLoudClickOrAQuietToneIsSilence)
{
    std::vector<float> click(16000, 0.0f);
    click[100] = 0.5f; // RMS about 0.004, peak 0.5
    // The lone spike clears the peak bound but not the RMS one, so both bounds must hold.
    EXPECT_FALSE(WhisperContext::hasMeaningfulSpeech(click));

    // RMS 0.01 passes the RMS bound, but the peak (about 0.014) is under 0.02.
    EXPECT_FALSE(WhisperContext::hasMeaningfulSpeech(testsupport::tone(16000, 0.01f * std::numbers::sqrt2_v<float>)));
}

TEST(WhisperContext, RejectedAudioReturnsEmptyTextWithoutLoadingAnything)
{
    auto context = WhisperContext::create();
    ConsoleCapture console;
    // Silent audio returns an empty success before the model path is used, so even a path that
    // does not exist gives no error and prints no loading line.
    const auto text = transcribeOffGuiThread(*context, std::vector<float>(4800, 0.0f), "/nonexistent/model.bin");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "");
    for (const std::string& line : console.lines())
        EXPECT_EQ(line.find("Loading model"), std::string::npos) << line;
}

TEST(WhisperContext, LoadsOnceReusesAndReloadsOnAnotherModel)
{
    QTemporaryDir folder;
    const fs::path other = fs::path(folder.path().toStdString()) / "other.bin";
    // An identical copy under a new path shows that a change of path alone causes a reload.
    fs::copy_file(scriptedModel, other);

    auto context = WhisperContext::create();
    ConsoleCapture console;
    // The probe runs before the load so it sees the same free lock budget the load will.
    const std::string firstPin = pinLine(scriptedModel);
    ASSERT_TRUE(transcribeOffGuiThread(*context, voiced(16000), scriptedModel).has_value());
    ASSERT_TRUE(transcribeOffGuiThread(*context, voiced(16000), scriptedModel).has_value());
    // The second run printed nothing, so the loaded model was reused.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{loadingLine(scriptedModel), firstPin, loadedLine}));

    // The first copy stays pinned while the second is made.
    console.clear();
    // Probed after the first load, while the first copy is still locked, matching what the second
    // load faces.
    const std::string otherPin = pinLine(other);
    ASSERT_TRUE(transcribeOffGuiThread(*context, voiced(16000), other).has_value());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{loadingLine(other), otherPin, loadedLine}));
}

TEST(WhisperContext, PreloadOfTheLoadedModelDoesNothing)
{
    auto context = WhisperContext::create();
    context->preloadAndLock(scriptedModel);
    ConsoleCapture console;
    // The second preload and the following transcription print nothing, so a model that is already
    // loaded is neither read nor pinned again.
    context->preloadAndLock(scriptedModel);
    EXPECT_THAT(console.lines(), IsEmpty());
    ASSERT_TRUE(transcribeOffGuiThread(*context, voiced(16000), scriptedModel).has_value());
    EXPECT_THAT(console.lines(), IsEmpty());
}

TEST(WhisperContext, UnusableModelFileGivesTheLoadErrorAndKeepsRunning)
{
    QTemporaryDir folder;
    const fs::path corrupt = fs::path(folder.path().toStdString()) / "corrupt.bin";
    std::ofstream(corrupt) << "this is not a ggml model file";
    const fs::path missing = fs::path(folder.path().toStdString()) / "missing.bin";

    const struct {
        fs::path path;
        std::vector<std::string> lines;
        bool triedAgain;
    } cases[] = {
        {corrupt, {loadingLine(corrupt), pinLine(corrupt)}, false}, // the copy is pinned before whisper.cpp refuses it
        {missing, {loadingLine(missing)}, true},                       // nothing to pin, nothing printed for it
    };
    for (const auto& c : cases) {
        auto context = WhisperContext::create();
        ConsoleCapture console;
        const auto text = transcribeOffGuiThread(*context, voiced(16000), c.path);
        ASSERT_FALSE(text.has_value()) << c.path;
        EXPECT_EQ(text.error().domain, "WhisperContext");
        EXPECT_EQ(text.error().code, -1);
        EXPECT_EQ(text.error().description, "Failed to initialize Whisper model.");
        EXPECT_EQ(console.lines(), c.lines) << c.path;

        // A refused file is not read again while it stays the same; a missing one is looked for again.
        console.clear();
        EXPECT_FALSE(transcribeOffGuiThread(*context, voiced(16000), c.path).has_value());
        // The loading line appears once again for the missing file and not at all for the refused
        // one.
        EXPECT_EQ(console.count(loadingLine(c.path)), c.triedAgain ? 1 : 0) << c.path;
    }
}

TEST(WhisperContext, RefusedModelIsLoadedAgainOnlyOnceTheFileChanges)
{
    QTemporaryDir folder;
    const fs::path truncated = fs::path(folder.path().toStdString()) / "truncated.bin";
    testsupport::TestModelGenerator(testsupport::TestModelGenerator::smallShape).write(truncated);
    // A generated model cut to half its size is refused by the loader.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);

    auto context = WhisperContext::create();
    ConsoleCapture console;
    ASSERT_FALSE(transcribeOffGuiThread(*context, voiced(16000), truncated).has_value());
    ASSERT_EQ(console.count(loadingLine(truncated)), 1);

    console.clear();
    const auto again = transcribeOffGuiThread(*context, voiced(16000), truncated);
    // A preload of the remembered refused file also reads nothing, which is why the console stays
    // empty across both calls.
    context->preloadAndLock(truncated);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().domain, "WhisperContext");
    EXPECT_EQ(again.error().code, -1);
    EXPECT_EQ(again.error().description, "Failed to initialize Whisper model.");
    EXPECT_THAT(console.lines(), IsEmpty()) << "nothing is read or loaded again";

    // The same bytes with a new modification time count as a new file, and are refused again.
    fs::last_write_time(truncated, fs::last_write_time(truncated) + std::chrono::seconds(1));
    EXPECT_FALSE(transcribeOffGuiThread(*context, voiced(16000), truncated).has_value());
    EXPECT_EQ(console.count(loadingLine(truncated)), 1);

    // A whole model written over it loads.
    console.clear();
    // The same path with whole-model contents counts as changed, loads, and transcribes.
    fs::copy_file(scriptedModel, truncated, fs::copy_options::overwrite_existing);
    const auto text = transcribeOffGuiThread(*context, voiced(16000), truncated);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, " Hello world.");
    EXPECT_THAT(console.lines(), Contains(loadedLine));
}

TEST(WhisperContext, FailedLoadKeepsTheEarlierModel)
{
    auto context = WhisperContext::create();
    context->preloadAndLock(scriptedModel);
    // The failed load leaves the preloaded model in place, so this run still gets its text.
    const auto text = transcribeOffGuiThread(*context, voiced(16000), "/nonexistent/model.bin");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, " Hello world.");
}

TEST(WhisperContext, ScriptedModelTextComesBackJoinedAsWhisperGivesIt)
{
    auto context = WhisperContext::create();
    // Five seconds of voiced samples at 16 kHz.
    const auto text = transcribeOffGuiThread(*context, voiced(5 * 16000), scriptedModel);
    ASSERT_TRUE(text.has_value()) << text.error().description;
    EXPECT_EQ(*text, " Hello world.");
}

TEST(WhisperContext, SecondTranscriptionOnTheSameModelIsBusy)
{
    auto context = WhisperContext::create();
    // Preloading first means neither run spends its time loading, and both reach the model
    // together.
    context->preloadAndLock(scriptedTinyModel);
    // Two runs start together; the encoder of the tiny-shaped model keeps the first one busy long
    // enough for the second to find it running.
    std::latch start(2);
    auto run = [&] {
        start.arrive_and_wait();
        return context->transcribe(voiced(10 * 16000), scriptedTinyModel);
    };
    auto first = std::async(std::launch::async, run);
    auto second = std::async(std::launch::async, run);
    ASSERT_TRUE(runEventLoopUntil([&] {
        return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready
            && second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    const auto a = first.get();
    const auto b = second.get();
    // Exactly one of the two runs succeeds.
    ASSERT_NE(a.has_value(), b.has_value());
    // Picks whichever result failed.
    const TranscriptionError& error = a ? b.error() : a.error();
    EXPECT_EQ(error.domain, "AsyncWhisper");
    EXPECT_EQ(error.description, describe(AsyncWhisperError::instanceBusy));
}

TEST(AsyncWhisper, RefusesEmptyInputAndASecondRunAtOnce)
{
    auto whisper = AsyncWhisper::create(scriptedModel, WhisperParams::shared());
    ASSERT_NE(whisper, nullptr);
    // Shared with the completions, which may outlive a failed test.
    using Outcome = std::shared_ptr<std::optional<AsyncWhisper::Result>>;
    // Each completion writes into its own shared slot, so a late callback never writes into freed
    // memory.
    auto recordInto = [](const Outcome& outcome) { return [outcome](AsyncWhisper::Result result) { *outcome = std::move(result); }; };

    const auto empty = std::make_shared<std::optional<AsyncWhisper::Result>>();
    whisper->transcribe({}, recordInto(empty));
    ASSERT_TRUE(empty->has_value());
    // The empty input is rejected synchronously: the check comes before any event loop runs.
    EXPECT_EQ((*empty)->error(), AsyncWhisperError::invalidFrames);

    const auto first = std::make_shared<std::optional<AsyncWhisper::Result>>();
    const auto second = std::make_shared<std::optional<AsyncWhisper::Result>>();
    whisper->transcribe(voiced(16000), recordInto(first));
    whisper->transcribe(voiced(16000), recordInto(second));
    // The second request is refused at once, while the first is still pending.
    ASSERT_TRUE(second->has_value()) << "the busy error comes at once";
    EXPECT_EQ((*second)->error(), AsyncWhisperError::instanceBusy);
    EXPECT_FALSE(first->has_value()) << "segments come only through the event loop";
    ASSERT_TRUE(runEventLoopUntil([&] { return first->has_value(); }));
    ASSERT_TRUE(first->value().has_value());
    // The scripted model gives a single segment.
    ASSERT_EQ(first->value()->size(), 1u);
    EXPECT_EQ(first->value()->front().text, " Hello world.");
}

TEST(AsyncWhisper, RejectedModelFileGivesNoInstance)
{
    EXPECT_EQ(AsyncWhisper::create("/nonexistent/model.bin", WhisperParams::shared()), nullptr);
}

TEST(WhisperContext, KeepAliveTimerTicksEveryMinuteOnTheGuiThread)
{
    std::shared_ptr<WhisperContext> context;
    // The context is created on another thread. The timer only appears once the test thread's
    // event loop runs, and it belongs to the application's thread.
    std::thread([&] { context = WhisperContext::create(); }).join();
    ASSERT_TRUE(runEventLoopUntil([&] { return context->keepAliveTimerForTesting() != nullptr; }));
    QTimer* timer = context->keepAliveTimerForTesting();
    // 60,000 ms is the one-minute tick.
    EXPECT_EQ(timer->interval(), 60'000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->thread(), QCoreApplication::instance()->thread());
}
