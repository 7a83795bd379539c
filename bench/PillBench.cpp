// CPU that the listening pill costs while it is on screen: process CPU time (user + system, from
// getrusage) per second of wall time, with the pill redrawing every display frame and the level
// changing 30 times a second as during a dictation. Run it on an X server (tests/support/headless-session).
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/resource.h>

namespace {

constexpr int meteringIntervalMs = 33;

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sleeps in the event loop between events, as the program does.
void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void ListeningPillCpuShare(benchmark::State& state)
{
    FloatingPillController& pill = FloatingPillController::shared();
    pill.interaction().setIsToggleMode(true);
    pill.interaction().setPhase(VoxtideHUDInteraction::Phase::listening);
    pill.showListening();
    QTimer metering;
    int tick = 0;
    QObject::connect(&metering, &QTimer::timeout, [&] {
        pill.stateHolder().setAudioLevel(0.5 + 0.5 * std::sin(++tick * 0.3));
    });
    metering.start(meteringIntervalMs);
    runEventLoopFor(500); // past the fade-in
    const int windowMs = static_cast<int>(state.range(0));
    double cpuShare = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(windowMs);
        cpuShare = (processCpuSeconds() - cpuBefore) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent_of_one_core"] = cpuShare * 100;
    metering.stop();
    pill.hide();
    runEventLoopFor(400);
}
BENCHMARK(ListeningPillCpuShare)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void HiddenPillCpuShare(benchmark::State& state)
{
    // The same process with the pill off screen: what remains is the event loop's own cost.
    FloatingPillController::shared().hide();
    runEventLoopFor(400);
    double cpuShare = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runEventLoopFor(static_cast<int>(state.range(0)));
        cpuShare = (processCpuSeconds() - cpuBefore) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent_of_one_core"] = cpuShare * 100;
}
BENCHMARK(HiddenPillCpuShare)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (const auto problem = platform::LinuxPlatform::install()) {
        std::fprintf(stderr, "Error: %s\n", problem->c_str());
        return 1;
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
