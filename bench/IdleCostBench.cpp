// What the running program costs while it waits for the trigger key with the model loaded: CPU
// time per minute, wake-ups (context switches) per minute, resident memory, and the threads that used
// processor time meanwhile. Starts the real program with the given model as its shipped "tiny"; run
// on an X server:
//   tests/support/headless-session build/bench/idle_cost_bench [model] [seconds]
#include "tests/e2e/VoxtideProgram.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int defaultSeconds = 60;

struct Sample {
    double cpuSeconds = 0;
    std::map<QString, std::pair<QString, long>> threads; // by id: name, user and system clock ticks
    long contextSwitches = 0;     // of every thread
    long guiContextSwitches = 0;  // of the GUI thread, where every timer of the program fires
    long residentKiB = 0;
};

long contextSwitchesOf(const QString& folder)
{
    return e2e::VoxtideProcess::statusField(folder, "voluntary_ctxt_switches:").toLong()
        + e2e::VoxtideProcess::statusField(folder, "nonvoluntary_ctxt_switches:").toLong();
}

Sample sample(const e2e::VoxtideProcess& program, const QString& procFolder)
{
    Sample result;
    result.cpuSeconds = static_cast<double>(e2e::VoxtideProcess::processorTicks(procFolder)) / static_cast<double>(sysconf(_SC_CLK_TCK));
    // The process's own status counts the switches of its first thread only.
    const QString tasks = procFolder + QStringLiteral("/task");
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = tasks + '/' + thread;
        result.contextSwitches += contextSwitchesOf(folder);
        result.threads[thread] = {e2e::VoxtideProcess::statusField(folder, "Name:"), e2e::VoxtideProcess::processorTicks(folder)};
    }
    result.guiContextSwitches = contextSwitchesOf(procFolder);
    result.residentKiB = program.residentKiB();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const std::filesystem::path model = arguments.size() > 1 ? arguments[1].toStdString()
                                                              : std::string(VOXTIDE_TEST_MODELS_DIR) + "/tiny-shaped.bin";
    const int seconds = arguments.size() > 2 ? arguments[2].toInt() : defaultSeconds;

    const e2e::VoxtideInstallation installation(model, {{"hasSeenWelcome", true}});
    e2e::VoxtideProcess program(installation);
    if (!program.waitUntilReady()) {
        std::fprintf(stderr, "the program did not load its model\n");
        return 1;
    }
    const QString procFolder = program.procFolder();
    if (procFolder.isEmpty()) {
        std::fprintf(stderr, "the program's process cannot be found in /proc\n");
        return 1;
    }
    // Let start-up settle before measuring.
    testsupport::runEventLoopUntil([] { return false; }, std::chrono::seconds(2));
    const Sample before = sample(program, procFolder);
    testsupport::runEventLoopUntil([] { return false; }, std::chrono::seconds(seconds));
    const Sample after = sample(program, procFolder);
    const double minutes = seconds / 60.0;
    std::printf("idle for %d s with the model loaded: CPU %.3f s per minute (%.4f%% of a core), "
                "%.1f context switches per minute (%.1f on the GUI thread), resident %ld KiB\n",
        seconds, (after.cpuSeconds - before.cpuSeconds) / minutes,
        100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds,
        static_cast<double>(after.contextSwitches - before.contextSwitches) / minutes,
        static_cast<double>(after.guiContextSwitches - before.guiContextSwitches) / minutes, after.residentKiB);
    for (const auto& [id, thread] : after.threads) {
        const auto earlier = before.threads.find(id);
        const long used = thread.second - (earlier == before.threads.end() ? 0 : earlier->second.second);
        if (used > 0)
            std::printf("  thread %s (%s): %.2f s\n", qPrintable(thread.first), qPrintable(id),
                static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)));
    }
    return 0;
}
