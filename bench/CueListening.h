#pragma once

// Timing a cue from outside the program: one clock for every mark of a run, the speakers heard
// through their monitor, and series of measured times.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

namespace bench {

constexpr std::chrono::milliseconds pollInterval {5};
// The speakers' monitor, read in small fragments so an arrival time is close to the sound's.
constexpr int monitorRate = 48000;
constexpr int monitorLatencyMs = 5;
constexpr int cueThreshold = 300; // of 32768: well above the null sink's silence

// Waits for condition, checked every pollInterval on a waiting event loop, so the program under
// test keeps the cores.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer tick;
    bool met = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (condition()) {
            met = true;
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    tick.start(pollInterval);
    loop.exec();
    return met;
}

// Milliseconds on one clock shared by every mark of a run.
class Marks {
public:
    Marks() { clock_.start(); }
    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer clock_;
};

// The speakers heard through their monitor: the time the first loud sample played once armed,
// the samples read after it taken off the arrival time.
class SpeakerListener {
public:
    explicit SpeakerListener(const Marks& marks)
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this, &marks] {
            const double arrival = marks.now();
            pending_ += process_.readAllStandardOutput();
            const qsizetype whole = pending_.size() / 2 * 2;
            if (armed_ && !soundAt) {
                const auto* samples = reinterpret_cast<const qint16*>(pending_.constData());
                const qsizetype count = whole / 2;
                for (qsizetype i = 0; i < count; ++i)
                    if (std::abs(samples[i]) > cueThreshold) {
                        soundAt = arrival - 1000.0 * static_cast<double>(count - i) / monitorRate;
                        break;
                    }
            }
            pending_.remove(0, whole);
        });
        process_.start("parec", {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--channels=1",
            QString("--rate=%1").arg(monitorRate), QString("--latency-msec=%1").arg(monitorLatencyMs)});
    }
    ~SpeakerListener()
    {
        process_.kill();
        process_.waitForFinished();
    }
    SpeakerListener(const SpeakerListener&) = delete;
    SpeakerListener& operator=(const SpeakerListener&) = delete;

    void arm()
    {
        soundAt.reset();
        armed_ = true;
    }
    void disarm() { armed_ = false; }

    std::optional<double> soundAt;

private:
    QProcess process_;
    QByteArray pending_;
    bool armed_ = false;
};

struct Series {
    const char* name;
    std::vector<double> values {};

    double median() const
    {
        std::vector<double> sorted = values;
        std::ranges::sort(sorted);
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double mean() const { return values.empty() ? 0 : std::reduce(values.begin(), values.end()) / static_cast<double>(values.size()); }
    void print() const
    {
        std::printf("%-34s median %8.1f ms  mean %8.1f ms  (n=%zu)\n", name, median(), mean(), values.size());
    }
};

} // namespace bench
