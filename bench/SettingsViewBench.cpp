// The settings window's cost on the GUI thread: opening it (construction to the first painted
// picture) and one re-render of the model line for a published download progress, each per call;
// and the GUI thread's longest stall while a download publishes its progress ten times a second
// with the window on screen (goal: under 16 ms, one frame). Runs on the offscreen platform.
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/settings/SettingsView.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "tests/models/ModelTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int publishIntervalMs = 100;
constexpr int heartbeatIntervalMs = 1;
constexpr double progressStep = 0.001;
constexpr double publishedStep = 0.01;

struct World {
    platform::FakePlatform& platform = platform::FakePlatform::install();
    modeltests::ModelTestEnvironment environment;
    ModelManager models;
    PermissionsManager permissions;

    World() { platform::UserDefaults::standard().set("selectedModelName", "base"); }
};

// The world with the settings window open on it.
struct OpenWindow {
    World world;
    SettingsView view{world.models, world.permissions};

    OpenWindow()
    {
        view.adjustSize();
        view.show();
    }

    void publish(double progress)
    {
        world.models.updateDownloadState("ggml-base", ModelManager::downloadingModelStatus, progress, false);
    }
};

void paintOnce(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void OpenSettingsWindow(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        SettingsView view(world.models, world.permissions);
        view.adjustSize();
        view.show();
        paintOnce(view);
    }
}
BENCHMARK(OpenSettingsWindow)->Unit(benchmark::kMillisecond);

void RerenderForPublishedProgress(benchmark::State& state)
{
    OpenWindow window;
    double progress = 0;
    window.publish(progress);
    for (auto _ : state) {
        progress = progress >= 1 ? 0 : progress + progressStep;
        window.publish(progress);
        window.view.repaint();
    }
}
BENCHMARK(RerenderForPublishedProgress)->Unit(benchmark::kMicrosecond);

// Wall time of each iteration is the window; longest_stall_ms is the longest gap between two turns
// of the GUI thread's loop, which a 1 ms heartbeat timer measures.
void LongestStallWhilePublishing(benchmark::State& state)
{
    OpenWindow window;
    double progress = 0;
    qint64 longestPublishNs = 0;
    QTimer publisher;
    QObject::connect(&publisher, &QTimer::timeout, [&] {
        progress = std::min(1.0, progress + publishedStep);
        QElapsedTimer publishing;
        publishing.start();
        window.publish(progress);
        longestPublishNs = std::max(longestPublishNs, publishing.nsecsElapsed());
    });
    qint64 longestNs = 0;
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceBeat.nsecsElapsed());
        sinceBeat.restart();
    });
    for (auto _ : state) {
        longestNs = 0;
        publisher.start(publishIntervalMs);
        heartbeat.start(heartbeatIntervalMs);
        sinceBeat.start();
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(state.range(0)), &loop, &QEventLoop::quit);
        loop.exec();
        heartbeat.stop();
        publisher.stop();
    }
    state.counters["longest_stall_ms"] = static_cast<double>(longestNs) / 1e6;
    // The part of a stall that the view's own re-render takes; the rest is the machine's scheduling.
    state.counters["longest_publish_ms"] = static_cast<double>(longestPublishNs) / 1e6;
}
BENCHMARK(LongestStallWhilePublishing)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
