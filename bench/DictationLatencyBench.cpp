// The running program's latencies as a user meets them, measured from outside the program: key
// press to the capture stream on the sound server and to the "Pop" cue heard on the speakers, and
// key release to the text in another application's field, against bare whisper_full and a
// whisper-cli run on the same speech, round by round in one run. Run on an X server:
//   tests/support/headless-session build/bench/dictation_latency_bench [rounds] [model]
//   release to text: goal at most 1.05 times bare whisper_full plus 50 ms, at most half of whisper-cli
//   press to capture stream, press to cue: goal under 100 ms each
#include "bench/BareWhisperFull.h"
#include "bench/CueListening.h"
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/TextFieldProcess.h"
#include "tests/support/XTestInput.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace fs = std::filesystem;
using testsupport::runEventLoopUntil;
using bench::Marks;
using bench::Series;
using bench::SpeakerListener;
using bench::waitFor;

namespace {

constexpr int defaultRounds = 10;
constexpr std::chrono::seconds eventLimit {10};
constexpr std::chrono::seconds textLimit {90};
// Time for the previous paste's clipboard restore before the next dictation starts.
constexpr std::chrono::seconds settleTime {1};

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
