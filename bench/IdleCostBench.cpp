// What the running program costs while it waits for the trigger key with the model loaded: CPU
// time per minute, wake-ups (context switches) per minute and resident memory. Starts the real
// program with the given model as its shipped "tiny"; run on an X server:
//   tests/support/headless-session build/bench/idle_cost_bench [model] [seconds]
#include "tests/e2e/VoxtideProgram.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int defaultSeconds = 60;

struct Sample {
    double cpuSeconds = 0;
    long contextSwitches = 0;
    long residentKiB = 0;
};

Sample sample(qint64 pid)
{
    Sample result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        result.cpuSeconds = static_cast<double>(fields.value(11).toLongLong() + fields.value(12).toLongLong())
            / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                result.contextSwitches += line.split(':').value(1).trimmed().toLong();
            else if (line.startsWith("VmRSS:"))
                result.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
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
    const qint64 pid = program.processId();
    // Let start-up settle before measuring.
    testsupport::runEventLoopUntil([] { return false; }, std::chrono::seconds(2));
    const Sample before = sample(pid);
    testsupport::runEventLoopUntil([] { return false; }, std::chrono::seconds(seconds));
    const Sample after = sample(pid);
    const double minutes = seconds / 60.0;
    std::printf("idle for %d s with the model loaded: CPU %.3f s per minute (%.4f%% of a core), "
                "%.1f context switches per minute, resident %ld KiB\n",
        seconds, (after.cpuSeconds - before.cpuSeconds) / minutes,
        100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds,
        static_cast<double>(after.contextSwitches - before.contextSwitches) / minutes, after.residentKiB);
    return 0;
}
