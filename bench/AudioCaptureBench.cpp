// The recorder's cost: CPU per second of 48 kHz stereo input (tap processing alone, and capture
// from the sound server end to end), and the delay from a buffer's arrival on the capture thread
// to its samples being readable by a stop. The sound-server case needs a session:
//   tests/support/headless-session build/bench/audio_capture_bench
#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "Voxtide/platform/linux/LinuxAudioInput.h"
#include "tests/support/SyntheticAudio.h"
#include "tests/support/VirtualSource.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>

namespace {

constexpr double deviceRate = 48000;
constexpr std::size_t bufferSamples = AudioRecorder::tapBufferFrames * 2;

std::vector<float> oneSecondOfStereo(float amplitude = 0.3f)
{
    const std::vector<float> tone = testsupport::tone(static_cast<std::size_t>(deviceRate), amplitude, 440.0f, deviceRate);
    return testsupport::interleave({tone, tone});
}

// Conversion, RMS and append for one second of input, delivered as 1024-frame buffers.
void BM_TapProcessingPerSecondOf48kHzStereo(benchmark::State& state)
{
    platform::FakeAudioInput input;
    input.setInputFormat({deviceRate, 2});
    const auto recorder = AudioRecorder::create(input);
    const std::vector<float> second = oneSecondOfStereo();
    recorder->startRecording();
    for (auto _ : state) {
        for (std::size_t offset = 0; offset + bufferSamples <= second.size(); offset += bufferSamples)
            input.deliver(std::span(second).subspan(offset, bufferSamples));
        state.PauseTiming();
        benchmark::DoNotOptimize(recorder->stopRecording());
        recorder->startRecording();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TapProcessingPerSecondOf48kHzStereo)->Unit(benchmark::kMicrosecond);

// The whole process's CPU while the recorder captures one second from a 48 kHz stereo source of
// the sound server: the server library's thread, the capture thread, conversion and append.
void BM_CaptureFromTheSoundServerPerSecond(benchmark::State& state)
{
    if (std::getenv("PULSE_SERVER") == nullptr) {
        state.SkipWithError("needs a sound server: run inside tests/support/headless-session");
        return;
    }
    testsupport::VirtualSource source("bench_mic", 48000, 2);
    source.makeDefault();
    platform::LinuxAudioInput input;
    const auto recorder = AudioRecorder::create(input);
    recorder->startRecording();
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["samples_per_second"] = benchmark::Counter(static_cast<double>(recorder->stopRecording().size()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureFromTheSoundServerPerSecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A buffer handed to the tap on the capture thread until a reader on another thread sees its level,
// which the tap stores under the lock together with the samples a stop takes. Buffers alternate
// between two loudnesses so that each one's arrival shows as a change of the level. (A recording's
// first samples also wait for the resampler's filter delay, about 25 ms of audio, which is not
// counted here.)
void BM_DelayFromArrivalToReadable(benchmark::State& state)
{
    platform::FakeAudioInput input;
    input.setInputFormat({deviceRate, 2});
    const auto recorder = AudioRecorder::create(input);
    const std::vector<float> quiet = oneSecondOfStereo(0.1f);
    const std::vector<float> loud = oneSecondOfStereo(0.4f);

    std::atomic<int> requested = 0;
    std::atomic<bool> finished = false;
    std::jthread capture([&] {
        int delivered = 0;
        while (!finished) {
            if (requested.load() > delivered) {
                input.deliver(std::span(delivered % 2 == 0 ? quiet : loud).first(bufferSamples));
                ++delivered;
            }
        }
    });
    recorder->startRecording();
    // The first buffers fill the resampler's filter and give no samples yet.
    requested = 4;
    while (recorder->currentRMSValue() == 0) {
    }
    for (auto _ : state) {
        const float before = recorder->currentRMSValue();
        const auto arrival = std::chrono::steady_clock::now();
        ++requested;
        while (recorder->currentRMSValue() == before) {
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - arrival).count());
    }
    finished = true;
    recorder->stopRecording();
}
BENCHMARK(BM_DelayFromArrivalToReadable)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // the capture thread's queue and the tools' processes
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
