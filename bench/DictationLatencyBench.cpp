// The running program's latencies as a user meets them, measured from outside the program: key
// press to the capture stream on the sound server and to the "Pop" cue heard on the speakers, and
// key release to the text in another application's field, against bare whisper_full and a
// whisper-cli run on the same speech, round by round in one run. Run on an X server:
//   tests/support/headless-session build/bench/dictation_latency_bench [rounds] [model]
//   release to text: goal at most 1.05 times bare whisper_full plus 50 ms, at most half of whisper-cli
//   press to capture stream, press to cue: goal under 100 ms each
#include "bench/BareWhisperFull.h"
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/TextFieldProcess.h"
#include "tests/support/XTestInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace fs = std::filesystem;
using testsupport::runEventLoopUntil;

namespace {

constexpr int defaultRounds = 10;
constexpr std::chrono::milliseconds pollInterval {5};
constexpr std::chrono::seconds eventLimit {10};
constexpr std::chrono::seconds textLimit {90};
// Time for the previous paste's clipboard restore before the next dictation starts.
constexpr std::chrono::seconds settleTime {1};
// The speakers' monitor, read in small fragments so an arrival time is close to the sound's.
constexpr int monitorRate = 48000;
constexpr int monitorLatencyMs = 5;
constexpr int cueThreshold = 300; // of 32768: well above the null sink's silence

// Waits for condition, checked every pollInterval on a waiting event loop, so the program under
// test keeps the cores.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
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

// Sound server events as they come: the time the last record stream of any client appeared. (The
// cue's playback stream outlives a cue, so the cue is heard on the speakers instead.)
class StreamWatcher {
public:
    explicit StreamWatcher(const Marks& marks)
    {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this, &marks] {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine();
                if (line.contains("'new' on source-output"))
                    recordStreamAt = marks.now();
            }
        });
        process_.start("stdbuf", {"-oL", "pactl", "subscribe"});
    }
    ~StreamWatcher()
    {
        process_.kill();
        process_.waitForFinished();
    }
    StreamWatcher(const StreamWatcher&) = delete;
    StreamWatcher& operator=(const StreamWatcher&) = delete;

    std::optional<double> recordStreamAt;

private:
    QProcess process_;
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

QString loadAverage()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString();
}

// The speech as a 16 kHz 16-bit wave file for whisper-cli.
bool writeWave(const std::vector<float>& samples, const QTemporaryDir& folder, const QString& path)
{
    QFile raw(folder.filePath("speech.f32"));
    if (!raw.open(QIODevice::WriteOnly))
        return false;
    raw.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * sizeof(float)));
    raw.close();
    return testsupport::runTool("sox", {"-t", "raw", "-e", "floating-point", "-b", "32", "-r", "16000", "-c", "1",
        raw.fileName(), "-b", "16", path}).has_value();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : defaultRounds;
    const fs::path model = arguments.size() > 2 ? arguments[2].toStdString()
                                                 : std::string(VOXTIDE_TEST_MODELS_DIR) + "/scripted-small.bin";
    const QString loadBefore = loadAverage();

    const Marks marks;
    testsupport::XTestInput input;
    testsupport::TextFieldProcess field;
    if (!input.isOpen() || !field.start()) {
        std::fprintf(stderr, "no X server or text field\n");
        return 1;
    }
    const e2e::VoxtideInstallation installation(model, {{"hasSeenWelcome", true}, {"triggerMode", "hold"}});
    e2e::VoxtideProcess program(installation);
    if (!program.waitUntilReady()) {
        std::fprintf(stderr, "the program did not load its model\n");
        return 1;
    }
    StreamWatcher streams(marks);
    SpeakerListener speakers(marks);

    const testsupport::Speech speech("Please write hello world for me.");
    const std::vector<float> samples = speech.samples();
    QTemporaryDir folder;
    const QString wave = folder.filePath("speech.wav");
    if (samples.empty() || !writeWave(samples, folder, wave)) {
        std::fprintf(stderr, "the speech could not be converted\n");
        return 1;
    }
    BareWhisper bare(model);

    Series capture {"press to capture stream"};
    Series cueSound {"press to cue heard"};
    Series releaseToText {"release to text in the field"};
    Series bareFull {"bare whisper_full"};
    Series cli {"whisper-cli per dictation"};

    // Round 0 warms the program, the peers and the caches; it is not counted.
    for (int round = 0; round <= rounds; ++round) {
        waitFor([] { return testsupport::recordStreams().isEmpty(); }, eventLimit);
        runEventLoopUntil([] { return false; }, settleTime);
        const QString before = field.text().value_or(QString());
        streams.recordStreamAt.reset();
        speakers.arm();

        const double pressed = marks.now();
        input.pressKey("Alt_R");
        const bool heard = waitFor([&] { return streams.recordStreamAt && speakers.soundAt; }, eventLimit);
        speakers.disarm();
        if (!heard || !speech.playInto(testsupport::micSink())) {
            input.releaseKey("Alt_R");
            std::fprintf(stderr, "round %d: no capture stream or no cue\n", round);
            return 1;
        }
        const double released = marks.now();
        input.releaseKey("Alt_R");
        std::optional<QString> text;
        if (!waitFor([&] { return (text = field.text()) && text->size() > before.size(); }, textLimit)) {
            std::fprintf(stderr, "round %d: the field holds \"%s\"\n", round, qPrintable(text.value_or(QString())));
            return 1;
        }
        const double landed = marks.now();

        const double bareStart = marks.now();
        benchmark::DoNotOptimize(bare.run(samples));
        const double bareEnd = marks.now();

        const double cliStart = marks.now();
        const bool cliRan = testsupport::runTool("whisper-cli", {"-m", QString::fromStdString(model.string()), "-f", wave, "-nt", "-np"}).has_value();
        const double cliEnd = marks.now();
        if (!cliRan) {
            std::fprintf(stderr, "whisper-cli failed\n");
            return 1;
        }
        if (round == 0)
            continue;
        capture.values.push_back(*streams.recordStreamAt - pressed);
        cueSound.values.push_back(*speakers.soundAt - pressed);
        releaseToText.values.push_back(landed - released);
        bareFull.values.push_back(bareEnd - bareStart);
        cli.values.push_back(cliEnd - cliStart);
    }

    std::printf("%d dictations of %.2f s of speech, model %s; load average %s before, %s after\n", rounds,
        speech.seconds(), model.filename().c_str(), qPrintable(loadBefore), qPrintable(loadAverage()));
    for (const Series* series : {&capture, &cueSound, &releaseToText, &bareFull, &cli})
        series->print();
    const double appMedian = releaseToText.median();
    std::printf("release to text / bare whisper_full: %.3f (goal at most 1.05 x %.1f + 50 = %.1f ms: %s)\n",
        appMedian / bareFull.median(), bareFull.median(), 1.05 * bareFull.median() + 50,
        appMedian <= 1.05 * bareFull.median() + 50 ? "met" : "missed");
    std::printf("release to text / whisper-cli: %.3f (goal at most 0.5: %s)\n", appMedian / cli.median(),
        appMedian <= 0.5 * cli.median() ? "met" : "missed");
    return 0;
}
