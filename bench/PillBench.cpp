// CPU that the pill costs: process CPU time (user + system, from getrusage) per second of wall time,
// side by side in one process for the listening pill (redrawing its moving parts every display
// frame, the level changing 30 times a second as during a dictation), the transcribing pill (on
// screen, nothing moving) and the hidden pill; each window three times, reported by median. Also
// the drawing of one listening frame on its own. Run it on an X server:
//   tests/support/headless-session build/bench/pill_bench
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/FloatingPillView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/resource.h>

namespace {

using Phase = VoxtideHUDInteraction::Phase;

constexpr int meteringIntervalMs = 33;
constexpr int settleMs = 500; // past a fade
constexpr int windowMs = 5000;
constexpr int repetitions = 3;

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

// Runs the event loop for each window of state and reports the process's CPU share meanwhile.
void measureCpuShare(benchmark::State& state)
{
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

void hidePill()
{
    FloatingPillController& pill = FloatingPillController::shared();
    pill.interaction().setPhase(Phase::hidden);
    pill.hide();
    runEventLoopFor(settleMs);
}

void ListeningPillCpuShare(benchmark::State& state)
{
    FloatingPillController& pill = FloatingPillController::shared();
    pill.interaction().setIsToggleMode(true);
    pill.interaction().setPhase(Phase::listening);
    pill.showListening();
    QTimer metering;
    int tick = 0;
    QObject::connect(&metering, &QTimer::timeout, [&] {
        pill.stateHolder().setAudioLevel(0.5 + 0.5 * std::sin(++tick * 0.3));
    });
    metering.start(meteringIntervalMs);
    runEventLoopFor(settleMs);
    measureCpuShare(state);
    metering.stop();
    hidePill();
}

void TranscribingPillCpuShare(benchmark::State& state)
{
    FloatingPillController& pill = FloatingPillController::shared();
    pill.interaction().setPhase(Phase::transcribing);
    pill.showTranscribing();
    runEventLoopFor(settleMs);
    measureCpuShare(state);
    hidePill();
}

void HiddenPillCpuShare(benchmark::State& state)
{
    // The same process with the pill off screen: what remains is the event loop's own cost.
    hidePill();
    measureCpuShare(state);
}

void ListeningFrameDrawing(benchmark::State& state)
{
    // One frame of the listening pill as its window draws it: the moving parts, cleared and drawn
    // again into the window's image.
    PillStateHolder stateHolder;
    VoxtideHUDInteraction interaction;
    interaction.setPhase(Phase::listening);
    stateHolder.setAudioLevel(0.5);
    FloatingPillView view(stateHolder, interaction);
    view.didAppear(VoxtideHUDDot::Clock::now());
    const QRectF bounds(0, 0, FloatingPillController::defaultWidth, FloatingPillController::height);
    const QRegion moving(view.animatedArea(bounds).toAlignedRect().adjusted(-1, -1, 1, 1));
    QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(moving.boundingRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRegion(moving);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        view.paint(painter, bounds, FloatingPillView::currentMoment());
    }
}

} // namespace

BENCHMARK(ListeningPillCpuShare)->Arg(windowMs)->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly()
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TranscribingPillCpuShare)->Arg(windowMs)->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly()
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenPillCpuShare)->Arg(windowMs)->Iterations(1)->Repetitions(repetitions)->ReportAggregatesOnly()
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListeningFrameDrawing)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (const auto problem = platform::LinuxPlatform::desktopProblem()) {
        std::fprintf(stderr, "Error: %s\n", problem->c_str());
        return 1;
    }
    platform::LinuxPlatform::prepareQt();
    QApplication application(argc, argv);
    // The desktop was there a moment ago: nothing to report.
    platform::LinuxPlatform::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
