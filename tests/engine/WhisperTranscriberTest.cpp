/*
 * Tests WhisperTranscriber's dictation path on a fake microphone and front application: the static
 * voice-activity gate, starting and stopping a recording, and transcription through a prepared or
 * generated model. Results come back through a completion, which is recorded into a shared
 * Outcome. The fixture's transcribe helper then runs the event loop until exactly one completion
 * has arrived on the GUI thread. Each test runs in a private ModelTestEnvironment and captures
 * console lines, so assertions check both the completion's text and failure and the exact log
 * lines. UserDefaults keys switch the gate and hallucination filter (filterNoiseAndHallucinations)
 * and the text formatting (cliMode).
 */
#include "Voxtide/engine/AsyncWhisper.h"
#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperTranscriber.h"
#include "Voxtide/platform/UserDefaults.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "Voxtide/platform/fake/FakeFrontApplication.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Speech.h"
#include "tests/support/SyntheticAudio.h"
#include "tests/support/TestModelGenerator.h"

#include <QThread>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using modeltests::ModelTestEnvironment;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;
using testsupport::ConsoleCapture;
using testsupport::runEventLoopUntil;
using testsupport::voiced;
namespace fs = std::filesystem;

namespace {

// VOXTIDE_TEST_MODELS_DIR comes from the build and holds prepared model files such as
// scripted-small.bin.
const fs::path modelsDir = VOXTIDE_TEST_MODELS_DIR;
// The gate's own refusal line; counting it tells a gate refusal apart from the model context's VAD
// abort.
const std::string noVoiceLine = "No voice activity detected in audio frames, suppressing transcription.";
// Logged only when no model path resolves at all; its count separates a missing model from one
// that fails to load.
const std::string noModelLine = "FATAL ERROR: Could not get any Whisper model URL.";

// One dictation's outcome: how often the completion ran, on which thread, with what.
struct Outcome {
    int calls = 0;
    bool onGuiThread = false;
    std::optional<std::string> text;
    std::optional<std::string> failure;
};

// The closure holds the Outcome by shared pointer, so it stays valid on whatever thread and at
// whatever time it runs. Each call overwrites text and failure, so only the last call's values
// remain, which is why calls is checked as well.
WhisperTranscriber::Completion recordInto(const std::shared_ptr<Outcome>& outcome)
{
    return [outcome](std::optional<std::string> text, std::optional<std::string> failure) {
        ++outcome->calls;
        outcome->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        outcome->text = std::move(text);
        outcome->failure = std::move(failure);
    };
}

// The fake platform (its microphone and front application) is installed once per process: the
// shared recorder keeps the microphone it was made with.
platform::FakePlatform& fakePlatform()
{
    // A function-local static, so install runs on the first call only and every test shares the
    // same fake. State a test sets on it, such as a start error, must be reset by that test.
    static platform::FakePlatform& installed = platform::FakePlatform::install();
    return installed;
}

// The pipeline with the shipped model replaced by a generated one, in a private settings store
// and data folder.
struct WhisperTranscriberTest : testing::Test {
    // A non-terminal front application by default, since a terminal in front changes how the text
    // is formatted.
    void SetUp() override { fakePlatform().frontApplication().setBundleIdentifier("org.kde.kate"); }

    void shipModel(const fs::path& model)
    {
        fs::create_directories(environment.resources());
        // copy_file with default options fails if the target already exists, so a test can ship a
        // model only once per environment. ggml-tiny.bin is the file name the catalogue resolves
        // for the shipped model.
        fs::copy_file(model, environment.resources() / "ggml-tiny.bin");
    }

    void shipScriptedModel(const std::string& script)
    {
        fs::create_directories(environment.resources());
        // The generated model answers with the given script, which lets a test feed it a known
        // hallucination such as "Thank you.".
        testsupport::TestModelGenerator(testsupport::TestModelGenerator::smallShape, script)
            .write(environment.resources() / "ggml-tiny.bin");
    }

    // Writes to the standard store, which the environment keeps private to the test.
    static void setFilter(const QJsonValue& value) { platform::UserDefaults::standard().set("filterNoiseAndHallucinations", value); }

    // Runs the stop's body on samples and waits for its single completion.
    static std::shared_ptr<Outcome> transcribe(std::vector<float> samples)
    {
        auto outcome = std::make_shared<Outcome>();
        WhisperTranscriber::transcribe(std::move(samples), recordInto(outcome));
        // transcribe must return before the completion runs, proving the result is delivered
        // asynchronously.
        EXPECT_EQ(outcome->calls, 0) << "the completion must come later, on the GUI thread";
        EXPECT_TRUE(runEventLoopUntil([&] { return outcome->calls > 0; }));
        // A second completion would be queued by now.
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onGuiThread);
        return outcome;
    }

    ModelTestEnvironment environment;
    ConsoleCapture console;
};

// Loud windows (RMS 0.01) at the given window indexes in count samples of silence.
std::vector<float> windowsVoiced(std::size_t count, std::initializer_list<std::size_t> windows)
{
    // Each listed window is filled with 0.01, so its RMS is exactly 0.01. For example,
    // windowsVoiced(4800, {0, 2}) makes windows 0 and 2 loud and leaves window 1 silent.
    std::vector<float> samples(count, 0.0f);
    for (const std::size_t window : windows)
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(window * WhisperTranscriber::windowLength),
            WhisperTranscriber::windowLength, 0.01f);
    return samples;
}

} // namespace

// The cases pin the gate's edges: the length needed, whether the voiced windows must be adjacent,
// partial windows and the RMS threshold.
TEST(WhisperTranscriberGate, NeedsTwoWholeVoicedWindows)
{
    std::vector<float> trailingPart = windowsVoiced(4000, {0});
    // From sample 3200 to the end the buffer is loud. This tail is shorter than a window, and the
    // case expects false, so the tail does not count as a second voiced window next to window 0.
    std::fill(trailingPart.begin() + 3200, trailingPart.end(), 0.5f);
    // An RMS of 0.0069 must fail, while 0.007 must pass, so the threshold comparison includes the
    // threshold itself.
    std::vector<float> justBelow(4800, 0.0069f);
    const struct {
        const char* name;
        std::vector<float> samples;
        bool expected;
    } cases[] = {
        {"3999 loud samples", voiced(3999), false},
        {"4000 samples, both windows voiced", windowsVoiced(4000, {0, 1}), true},
        {"4800 samples, first and third window voiced", windowsVoiced(4800, {0, 2}), true},
        {"two voiced windows far apart", windowsVoiced(160000, {3, 90}), true},
        {"one loud window among silence", windowsVoiced(160000, {50}), false},
        {"a loud trailing part shorter than a window", trailingPart, false},
        {"RMS just under the threshold", justBelow, false},
        {"RMS at the threshold", std::vector<float>(4800, 0.007f), true},
    };
    for (const auto& scenario : cases)
        EXPECT_EQ(WhisperTranscriber::hasVoiceActivity(scenario.samples), scenario.expected) << scenario.name;
}

// A stop with no captured audio completes with neither text nor failure and logs nothing, not even
// the gate's refusal line.
TEST_F(WhisperTranscriberTest, StopRightAfterStartCompletesWithNothingAndNoLine)
{
    WhisperTranscriber transcriber;
    ASSERT_TRUE(transcriber.startRecording());
    EXPECT_EQ(transcriber.lastError(), std::nullopt);
    auto outcome = std::make_shared<Outcome>();
    transcriber.stopRecordingAndTranscribe(recordInto(outcome));
    EXPECT_EQ(outcome->calls, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return outcome->calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->onGuiThread);
    EXPECT_EQ(outcome->text, std::nullopt);
    EXPECT_EQ(outcome->failure, std::nullopt);
    EXPECT_THAT(console.lines(), IsEmpty());
}

TEST_F(WhisperTranscriberTest, AFailedStartLeavesTheRecordersText)
{
    // The fake's start error stays set until it is cleared further down, because the platform is
    // shared by later tests.
    fakePlatform().audioInput().setStartError("device gone");
    WhisperTranscriber transcriber;
    EXPECT_FALSE(transcriber.startRecording());
    ASSERT_TRUE(transcriber.lastError().has_value());
    // The transcriber reports the recorder's own text when it has one, otherwise the fixed
    // fallback message.
    EXPECT_EQ(transcriber.lastError(), AudioRecorder::shared().lastError().value_or("Microphone recording failed to start."));
    fakePlatform().audioInput().setStartError(std::nullopt);
    EXPECT_TRUE(transcriber.startRecording());
    EXPECT_EQ(transcriber.lastError(), std::nullopt);
    // Cancelling leaves the process-wide recorder stopped for the next test.
    AudioRecorder::shared().cancelRecording();
}

TEST_F(WhisperTranscriberTest, SettingSwitchesGateAndFilter)
{
    shipScriptedModel("Thank you.");
    // The model context's own VAD, which audio reaches only when the gate lets it through or is
    // switched off.
    const std::string shortBufferLine = "WhisperContext VAD: Buffer duration 3999 samples is under 300ms (4800 samples). Aborting.";
    const struct {
        const char* name;
        QJsonValue setting;
        std::vector<float> samples;
        std::optional<std::string> text;
        std::string line;
    } cases[] = {
        {"3999 samples, filter on", QJsonValue::Undefined, voiced(3999), std::nullopt, noVoiceLine},
        {"3999 samples, filter off", false, voiced(3999), std::nullopt, shortBufferLine},
        {"4000 voiced samples pass the gate, not the model context", true, voiced(4000), std::nullopt,
            "WhisperContext VAD: Buffer duration 4000 samples is under 300ms (4800 samples). Aborting."},
        {"a hallucination, filter on", true, voiced(16000), std::nullopt, ""},
        {"a hallucination, filter off", false, voiced(16000), "Thank you.", ""},
        {"a setting that is no Boolean counts as on", "false", voiced(16000), std::nullopt, ""},
        {"silence, filter off", false, std::vector<float>(16000, 0.0f), std::nullopt, ""},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        // Undefined marks the case that removes the key, so the default (filter on) is what gets
        // tested.
        if (scenario.setting.isUndefined())
            platform::UserDefaults::standard().remove("filterNoiseAndHallucinations");
        else
            setFilter(scenario.setting);
        // Cleared per case, so line counts belong to this scenario only.
        console.clear();
        const auto outcome = transcribe(scenario.samples);
        EXPECT_EQ(outcome->text, scenario.text);
        EXPECT_EQ(outcome->failure, std::nullopt) << "only a missing model is told";
        // An empty expected line means the case checks no particular line.
        if (!scenario.line.empty()) {
            EXPECT_THAT(console.lines(), Contains(scenario.line));
        }
        // The refusal line appears exactly once where the gate should stop the audio and never
        // elsewhere, which shows which cases the gate decided.
        EXPECT_EQ(console.count(noVoiceLine), scenario.line == noVoiceLine ? 1 : 0);
    }
}

TEST_F(WhisperTranscriberTest, ScriptedSpeechComesOutCleaned)
{
    shipModel(modelsDir / "scripted-small.bin");
    // "Hello world." is the scripted model's answer after cleaning; the cliMode case below expects
    // "Hello world " instead.
    EXPECT_EQ(transcribe(voiced(16000))->text, "Hello world.");

    // With cliMode on, the same answer ends in a space instead of a period.
    platform::UserDefaults::standard().set("cliMode", true);
    EXPECT_EQ(transcribe(voiced(16000))->text, "Hello world ");
}

TEST_F(WhisperTranscriberTest, EspeakSpeechGivesTheScriptedText)
{
    shipModel(modelsDir / "scripted-small.bin");
    const std::vector<float> speech = testsupport::Speech("Please write this down for me.").samples();
    // At least 16000 samples, so the synthesized speech is as long as the voiced buffers used
    // elsewhere.
    ASSERT_GT(speech.size(), 16000u);
    EXPECT_TRUE(WhisperTranscriber::hasVoiceActivity(speech));
    EXPECT_EQ(transcribe(speech)->text, "Hello world.");
}

TEST_F(WhisperTranscriberTest, NoModelGivesTheFatalLineAndTheNextDictationTriesAgain)
{
    // No model is shipped yet, so resolution finds no path.
    const auto missing = transcribe(voiced(16000));
    EXPECT_EQ(missing->text, std::nullopt);
    EXPECT_EQ(missing->failure, "No speech model");
    EXPECT_EQ(console.count(noModelLine), 1);

    shipModel(modelsDir / "scripted-small.bin");
    const auto shipped = transcribe(voiced(16000));
    EXPECT_EQ(shipped->text, "Hello world.");
    EXPECT_EQ(shipped->failure, std::nullopt);
    // Still one fatal line: the failed first attempt is not remembered, and the second lookup
    // finds the newly shipped file.
    EXPECT_EQ(console.count(noModelLine), 1);
}

TEST_F(WhisperTranscriberTest, AModelFileThatDoesNotLoadIsToldAsNoSpeechModel)
{
    // The ggml magic number, then nothing whisper.cpp can read.
    ModelTestEnvironment::writeFile(environment.resources() / "ggml-tiny.bin", "lmgg and nothing more");
    const auto outcome = transcribe(voiced(16000));
    EXPECT_EQ(outcome->text, std::nullopt);
    EXPECT_EQ(outcome->failure, "No speech model");
    EXPECT_EQ(console.count("Error during transcription: Failed to initialize Whisper model."), 1);
    // A path was found, so the fatal no-model line is absent. The load failure is still reported
    // to the completion as a missing model.
    EXPECT_EQ(console.count(noModelLine), 0);
}

TEST_F(WhisperTranscriberTest, TheShippedModelInTheUsersCacheIsUsedWhenTheResourcesLackIt)
{
    fs::create_directories(environment.shippedModelCache());
    // Nothing in the resources folder, so only the user's cache can supply the model.
    fs::copy_file(modelsDir / "scripted-small.bin", environment.shippedModelCache() / "ggml-tiny.bin");
    const auto outcome = transcribe(voiced(16000));
    EXPECT_EQ(outcome->text, "Hello world.");
    EXPECT_EQ(outcome->failure, std::nullopt);
}

// The front application changes while the model runs: the text is formatted for the terminal that
// is in front when it is ready.
TEST_F(WhisperTranscriberTest, TerminalModeIsDecidedWhenTheTextIsReady)
{
    shipModel(modelsDir / "scripted-small.bin");
    auto outcome = std::make_shared<Outcome>();
    WhisperTranscriber::transcribe(voiced(16000), recordInto(outcome));
    // The result cannot reach the sanitizer before this thread's event loop delivers it.
    fakePlatform().frontApplication().setBundleIdentifier("com.apple.Terminal");
    ASSERT_TRUE(runEventLoopUntil([&] { return outcome->calls > 0; }));
    // Terminal formatting: a trailing space instead of the period.
    EXPECT_EQ(outcome->text, "Hello world ");
}

TEST_F(WhisperTranscriberTest, ASecondDictationWhileTheModelRunsGetsTheBusyError)
{
    shipModel(modelsDir / "scripted-small.bin");
    WhisperContext::shared().preloadAndLock(environment.resources() / "ggml-tiny.bin");
    // The line logged when the second run finds the model instance busy.
    const std::string busyLine = "Error during transcription: " + describe(AsyncWhisperError::instanceBusy);
    // The GUI thread runs no events until the second run has failed: the first run cannot deliver
    // its result before, so it holds the model all along.
    const auto waitWithoutEvents = [&](const std::function<bool()>& condition) {
        // Polls for up to 10 seconds in 5 ms steps without processing events.
        for (int waited = 0; !condition() && waited < 10'000; waited += 5)
            QThread::msleep(5);
    };
    const auto lookups = [&] {
        // Each transcription logs one "Using selected model" line when it resolves the model, so
        // counting them tracks how far the runs have got.
        return std::ranges::count_if(console.lines(), [](const std::string& line) { return line.starts_with("Using selected model"); });
    };
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    WhisperTranscriber::transcribe(voiced(16000), recordInto(first));
    // Once the first has looked up the model, only the silence check stands between it and the model.
    waitWithoutEvents([&] { return lookups() == 1; });
    // 300 ms gives the first run time to get from the model lookup through the silence check into
    // the model.
    QThread::msleep(300);
    WhisperTranscriber::transcribe(voiced(16000), recordInto(second));
    waitWithoutEvents([&] { return console.count(busyLine) > 0; });

    ASSERT_TRUE(runEventLoopUntil([&] { return first->calls > 0 && second->calls > 0; }));
    EXPECT_EQ(first->text, "Hello world.");
    EXPECT_EQ(second->text, std::nullopt);
    EXPECT_EQ(second->failure, std::nullopt) << "a busy model is no missing model";
    // Exactly one busy line: only the second run was refused.
    EXPECT_EQ(console.count(busyLine), 1);
}
