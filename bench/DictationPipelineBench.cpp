// The dictation pipeline from the stop to the text on the clipboard, against bare whisper_full on
// the same samples and model in the same run, and the paste round trip on X11 (clipboard written
// to the text in another application's field). Run it in a desktop session:
//   tests/support/headless-session build/bench/dictation_pipeline_bench
//   PipelineStopToClipboard / BareWhisperFull: goal at most 1.05 times plus 20 ms
//   PasteRoundTrip: the pasted text read back from the field (polled over the helper's pipe)
#include "Voxtide/engine/TextInjector.h"
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperTranscriber.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/AtspiFocusedElement.h"
#include "Voxtide/platform/linux/LinuxFrontApplication.h"
#include "Voxtide/platform/linux/LinuxKeyEventPoster.h"
#include "Voxtide/platform/linux/LinuxPasteboard.h"
#include "tests/models/ModelTestEnvironment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SyntheticAudio.h"
#include "tests/support/TextFieldProcess.h"
#include "bench/BareWhisperFull.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using testsupport::runEventLoopUntil;

namespace {

const fs::path model = fs::path(VOXTIDE_TEST_MODELS_DIR) / "scripted-small.bin";
const std::vector<float> clip = testsupport::voiced(5 * testsupport::sampleRate);

void PipelineStopToClipboard(benchmark::State& state)
{
    modeltests::ModelTestEnvironment environment;
    fs::create_directories(environment.resources());
    fs::copy_file(model, environment.resources() / "ggml-tiny.bin");
    WhisperContext::shared().preloadAndLock(environment.resources() / "ggml-tiny.bin");
    // One dictation from the stop until the text is on the clipboard; answers the time taken.
    const auto dictate = [&]() -> std::optional<double> {
        // A waiting event loop, as in the program: a polling one would take a core from whisper.cpp.
        QEventLoop loop;
        QElapsedTimer clock;
        bool onClipboard = false;
        bool restored = false;
        clock.start();
        WhisperTranscriber::transcribe(clip, [&](std::optional<std::string> text, std::optional<std::string>) {
            TextInjector::shared().pasteText(text.value_or(""), [&] { restored = true; });
            onClipboard = text.has_value();
            loop.quit();
        });
        loop.exec();
        if (!onClipboard)
            return std::nullopt;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Untimed: the restore; nothing pastes here, so it comes after the wait for a fetch.
        runEventLoopUntil([&] { return restored; });
        return seconds;
    };
    dictate(); // the first lookup makes the model manager
    for (auto _ : state) {
        const std::optional<double> seconds = dictate();
        if (!seconds) {
            state.SkipWithError("no text reached the clipboard");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(PipelineStopToClipboard)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

void BareWhisperFull(benchmark::State& state)
{
    runBareWhisperFull(state, model, clip);
}
BENCHMARK(BareWhisperFull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void PasteRoundTrip(benchmark::State& state)
{
    testsupport::TextFieldProcess field;
    if (!field.start()) {
        state.SkipWithError("the text field helper did not start");
        return;
    }
    QString expected;
    for (auto _ : state) {
        expected += u'x';
        QElapsedTimer clock;
        bool restored = false;
        clock.start();
        TextInjector::shared().pasteText("x", [&] { restored = true; });
        if (field.waitForText(expected) != expected) {
            state.SkipWithError("the paste did not arrive");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        runEventLoopUntil([&] { return restored; });
    }
}
BENCHMARK(PasteRoundTrip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The capabilities the pipeline and the paste use (the focused element tells a terminal), and
    // no others (key monitors, accessibility trust).
    platform::Service<platform::FrontApplication>::install(std::make_unique<platform::LinuxFrontApplication>());
    platform::Service<platform::FocusedElement>::install(std::make_unique<platform::AtspiFocusedElement>());
    platform::Service<platform::Pasteboard>::install(
        std::make_unique<platform::LinuxPasteboard<platform::Pasteboard>>(QClipboard::Clipboard));
    platform::Service<platform::PrimarySelection>::install(
        std::make_unique<platform::LinuxPasteboard<platform::PrimarySelection>>(QClipboard::Selection));
    platform::Service<platform::KeyEventPoster>::install(std::make_unique<platform::LinuxKeyEventPoster>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
