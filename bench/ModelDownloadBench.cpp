// Download throughput of the model manager from a loopback server against curl fetching the same
// file in the same run, and the GUI thread's longest stall while the manager downloads.
#include "Voxtide/models/ModelManager.h"
#include "Voxtide/platform/Console.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// 200 << 20 is 200 MiB (209,715,200 bytes), fetched twice per iteration: once by the manager and
// once by curl.
constexpr qsizetype fileSize = 200 << 20;
constexpr int stallProbeIntervalMs = 1;
constexpr int idleProbeMs = 500;

// The longest gap between ticks of a 1 ms timer on the GUI thread while loop runs.
struct StallProbe {
    QElapsedTimer sinceTick;
    QTimer timer;
    qint64 longestMs = 0;

    StallProbe()
    {
        // restart() returns the milliseconds since the previous tick and restarts the clock, so a
        // GUI thread blocked for 37 ms shows up as a 37 ms gap; longestMs is never reset, so it
        // keeps the maximum across every run.
        QObject::connect(&timer, &QTimer::timeout, [this] { longestMs = std::max(longestMs, sinceTick.restart()); });
    }
    void run(QEventLoop& loop)
    {
        // Started before the timer, so the first gap counts from the start of the run.
        sinceTick.start();
        timer.start(stallProbeIntervalMs);
        loop.exec();
        timer.stop();
    }
};

struct Fixture {
    QTemporaryDir folder;
    testsupport::LoopbackHttpServer server;

    Fixture()
    {
        // Under the XDG convention the user's data folder moves into the temporary folder, so the
        // manager's files land there; this has to happen before any ModelManager is built.
        qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
        QByteArray body(fileSize, '\0');
        // Writes one nonzero byte every 4096 bytes (e.g. i = 8192 writes 2), so the body is not
        // all zeros.
        for (qsizetype i = 0; i < body.size(); i += 4096)
            body[i] = static_cast<char>(i / 4096);
        body.replace(0, 4, "lmgg"); // a ggml model's magic number: anything else is refused
        server.serve("/ggml-base.bin", testsupport::HttpResponse{.body = body});
    }
};

Fixture& fixture()
{
    // Built on the first call and kept, so the 200 MiB body is made once per process, not once per
    // run.
    static Fixture instance;
    return instance;
}

void BM_ManagerDownloadVersusCurl(benchmark::State& state)
{
    Fixture& setup = fixture();
    platform::Console::setSink([](std::string_view) {});
    ModelManager manager(ModelManager::Options{setup.server.baseURL(), false});
    const WhisperModelInfo& base = manager.models()[1];
    double managerSeconds = 0;
    double curlSeconds = 0;
    StallProbe downloading;
    StallProbe idle; // the same probe with nothing running: what the machine alone costs

    for (auto _ : state) {
        QEventLoop idleLoop;
        QTimer::singleShot(idleProbeMs, &idleLoop, &QEventLoop::quit);
        idle.run(idleLoop);

        QEventLoop loop;
        // changed fires many times during a download; the loop ends only once downloadState is
        // empty again.
        QObject::connect(&manager, &ModelManager::changed, &loop, [&] {
            if (manager.downloadState().isEmpty())
                loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        manager.downloadModel(base);
        downloading.run(loop);
        managerSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Only the manager's time is reported as the iteration time; curl's time only feeds the
        // counters.
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!manager.downloadErrors().isEmpty() || base.availabilityStatus() != ModelAvailabilityStatus::available) {
            state.SkipWithError("the download failed");
            break;
        }
        // Removed so that the next iteration downloads the file again.
        manager.deleteModel(base);

        const QString curlTarget = setup.folder.filePath("curl.bin");
        clock.restart();
        const int exitCode = QProcess::execute("curl", {"-s", "-f", "-o", curlTarget, setup.server.baseURL() + "ggml-base.bin"});
        curlSeconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // With -f an HTTP error gives a nonzero exit, and the size check catches a short file.
        if (exitCode != 0 || std::filesystem::file_size(curlTarget.toStdString()) != static_cast<std::uintmax_t>(fileSize)) {
            state.SkipWithError("curl failed");
            break;
        }
        std::filesystem::remove(curlTarget.toStdString());
    }
    // An empty sink undoes the silencing set before the loop.
    platform::Console::setSink({});

    const double iterations = static_cast<double>(state.iterations());
    const double megabytes = static_cast<double>(fileSize) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize);
    // For example, 5 iterations of 200 MiB in 4 s gives 250 MiB/s; manager_to_curl above 1 means
    // the manager was faster than curl.
    state.counters["manager_MiB_per_s"] = megabytes * iterations / managerSeconds;
    state.counters["curl_MiB_per_s"] = megabytes * iterations / curlSeconds;
    state.counters["manager_to_curl"] = curlSeconds / managerSeconds;
    state.counters["gui_longest_stall_ms"] = static_cast<double>(downloading.longestMs);
    state.counters["gui_idle_longest_stall_ms"] = static_cast<double>(idle.longestMs);
}
BENCHMARK(BM_ManagerDownloadVersusCurl)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Needed for the event loops and timers that the benchmark runs.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
