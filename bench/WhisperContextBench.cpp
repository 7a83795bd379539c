// The model context against bare whisper.cpp and whisper-cli on the same tiny-shaped model and clip.
//   ResidentMemory: resident bytes added by loading and pinning the model, against the file's size
//   WhisperContextTranscribe / BareWhisperFull: one 5 s transcription on a loaded model (goal: ratio <= 1.05)
//   WhisperContextLoadAndFirst / WhisperCliLoadAndFirst: a fresh load plus the first transcription, 4 threads
#include "Voxtide/engine/WhisperContext.h"
#include "Voxtide/engine/WhisperParams.h"
#include "tests/support/SyntheticAudio.h"
#include "bench/BareWhisperFull.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ggml-backend.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <whisper.h>

namespace fs = std::filesystem;

namespace {

const fs::path model = fs::path(VOXTIDE_TEST_MODELS_DIR) / "scripted-tiny.bin";
// Five seconds of synthetic voiced audio, built once and shared by every benchmark;
// WhisperCliLoadAndFirst writes the same samples to a wave file, so both sides transcribe the same
// input.
const std::vector<float> clip = testsupport::voiced(5 * testsupport::sampleRate);

// First, before other runs have left allocations behind.
long residentBytes()
{
    std::ifstream status("/proc/self/statm");
    long size = 0;
    long resident = 0;
    // The first two fields of statm are the total and resident sizes, both counted in pages, so
    // the resident count times the page size gives bytes.
    status >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

void ResidentMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const long before = residentBytes();
        auto context = WhisperContext::create();
        context->preloadAndLock(model);
        state.counters["added_MB"] = static_cast<double>(residentBytes() - before) / 1e6;
        state.counters["file_MB"] = static_cast<double>(fs::file_size(model)) / 1e6;
        // The ratio compares added resident memory to the file's size: for example, 80 MB added
        // for a 75 MB file gives about 1.07.
        state.counters["added_per_file"] = static_cast<double>(residentBytes() - before) / static_cast<double>(fs::file_size(model));
    }
}
BENCHMARK(ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void transcribeThroughContext(WhisperContext& context)
{
    auto text = context.transcribe(clip, model);
    if (!text)
        std::fprintf(stderr, "transcription failed: %s\n", text.error().description.c_str());
    benchmark::DoNotOptimize(text);
}

void WhisperContextTranscribe(benchmark::State& state)
{
    auto context = WhisperContext::create();
    // The model is loaded and pinned before the timed loop, so each iteration times only the
    // transcription, which BareWhisperFull matches on the bare library.
    context->preloadAndLock(model);
    for (auto _ : state)
        transcribeThroughContext(*context);
}
// Wall time is reported because the transcription's work runs on threads other than the one timing
// it, and MinTime keeps iterations coming for at least five seconds.
BENCHMARK(WhisperContextTranscribe)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void BareWhisperFull(benchmark::State& state)
{
    runBareWhisperFull(state, model, clip);
}
BENCHMARK(BareWhisperFull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

void WhisperContextLoadAndFirst(benchmark::State& state)
{
    for (auto _ : state) {
        // No preload here: the fresh context meets the model path only in transcribe, so each
        // iteration counts the load along with the first transcription.
        auto context = WhisperContext::create();
        transcribeThroughContext(*context);
    }
}
BENCHMARK(WhisperContextLoadAndFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void writeWave(const fs::path& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per 16-bit mono sample; the RIFF size counts the 36 header bytes after it plus the
    // data.
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(testsupport::sampleRate);
    put32(testsupport::sampleRate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    for (const float sample : samples)
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)));
}

void WhisperCliLoadAndFirst(benchmark::State& state)
{
    // The folder and the wave file in it are removed when the benchmark returns.
    QTemporaryDir folder;
    const fs::path wave = fs::path(folder.path().toStdString()) / "clip.wav";
    writeWave(wave, clip);
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            // The child's output goes to /dev/null so whisper-cli's transcript and log stay out of
            // the benchmark report.
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("whisper-cli", "whisper-cli", "-m", model.c_str(), "-f", wave.c_str(), "-t", "4", "-l", "auto", "-nt",
                static_cast<char*>(nullptr));
            // Reached only if exec failed; exit code 127 makes the parent's check report an error,
            // and _exit skips the stdio buffers and exit handlers copied from the parent.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A crash or any non-zero exit marks the run as errored instead of reporting its time.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("whisper-cli failed");
    }
}
BENCHMARK(WhisperCliLoadAndFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);


} // namespace

// The benchmarks run on a worker thread while the GUI thread's event loop delivers the results.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::thread runner([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The quit is queued, so it is delivered by the GUI thread's event loop even if exec has
        // not started yet when the benchmarks end.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int status = application.exec();
    runner.join();
    return status;
}
