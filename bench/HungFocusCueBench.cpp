// Key press to the "Pop" cue heard on the speakers while the program in front hangs: it is on the
// accessibility bus with its text field focused and answers nothing (stopped with SIGSTOP), as a
// busy or frozen program does. Each case in its own rounds:
//   hung after telling its focus: the program was running when it hung
//   hung before telling its focus: the program hung before Voxtide started (one start a round)
//   answering, first press after the start: the same with a program that answers, for comparison
// Run on an X server:
//   tests/support/headless-session build/bench/hung_focus_cue_bench [rounds]
//   goal: under 100 ms in both cases
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/LinuxFrontApplication.h"
#include "bench/CueListening.h"
#include "tests/e2e/VoxtideProgram.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/SessionTools.h"
#include "tests/support/XTestInput.h"

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using bench::Marks;
using bench::Series;
using bench::SpeakerListener;
using bench::waitFor;

namespace {

constexpr int defaultRounds = 10;
constexpr std::chrono::seconds eventLimit {10};
constexpr std::chrono::seconds startLimit {60};
// A pause between rounds, so that every press meets a program at rest.
constexpr std::chrono::milliseconds settleTime {500};

// The focus probe with its text field focused and in front, then stopped.
class HungProgram {
public:
    explicit HungProgram(testsupport::DesktopPrograms& programs)
        : process_(programs.start(FOCUS_PROBE, {"line-edit"}))
    {
    }
    bool waitUntilFocused()
    {
        QByteArray output;
        return waitFor([&] {
            output += process_.readAllStandardOutput();
            return output.contains("focus in");
        }, eventLimit) && testsupport::DesktopPrograms::waitForFront("focus_probe");
    }
    void stop() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    ~HungProgram()
    {
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
        process_.kill();
        process_.waitForFinished();
    }

private:
    QProcess& process_;
};

// One press of the trigger key (hold mode) to the cue, then the release; the time, or none when
// no cue was heard.
std::optional<double> pressToCue(testsupport::XTestInput& input, SpeakerListener& speakers, const Marks& marks)
{
    waitFor([] { return testsupport::recordStreams().isEmpty(); }, eventLimit);
    testsupport::runEventLoopUntil([] { return false; }, settleTime);
    speakers.arm();
    const double pressed = marks.now();
    input.pressKey("Alt_R");
    const bool heard = waitFor([&] { return speakers.soundAt.has_value(); }, eventLimit);
    speakers.disarm();
    input.releaseKey("Alt_R");
    if (!heard)
        return std::nullopt;
    return *speakers.soundAt - pressed;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const int rounds = arguments.size() > 1 ? arguments[1].toInt() : defaultRounds;
    const fs::path model = std::string(VOXTIDE_TEST_MODELS_DIR) + "/scripted-tiny.bin";
    const QJsonObject settings {{"hasSeenWelcome", true}, {"triggerMode", "hold"}};

    // The window in front, as the tests' desktop programs find it.
    platform::Service<platform::FrontApplication>::install(std::make_unique<platform::LinuxFrontApplication>());
    const Marks marks;
    testsupport::XTestInput input;
    testsupport::DesktopPrograms programs;
    if (!input.isOpen() || !programs.startWindowManager()) {
        std::fprintf(stderr, "no X server or window manager\n");
        return 1;
    }
    SpeakerListener speakers(marks);
    Series after {"hung after telling its focus"};
    Series before {"hung before telling its focus"};
    Series answering {"answering, first press after start"};

    {
        const e2e::VoxtideInstallation installation(model, settings);
        e2e::VoxtideProcess program(installation);
        HungProgram hung(programs);
        if (!program.waitUntilReady() || !hung.waitUntilFocused()) {
            std::fprintf(stderr, "the program or the text field did not start\n");
            return 1;
        }
        // A first press while the field's program still answers, not counted.
        if (!pressToCue(input, speakers, marks)) {
            std::fprintf(stderr, "no cue while the field's program answers\n");
            return 1;
        }
        hung.stop();
        for (int round = 0; round < rounds; ++round) {
            const auto time = pressToCue(input, speakers, marks);
            if (!time) {
                std::fprintf(stderr, "round %d: no cue\n", round);
                return 1;
            }
            after.values.push_back(*time);
        }
    }

    // Rounds alternate between the two cases, so that both meet the same machine.
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool isHung = round % 2 == 0;
        HungProgram field(programs);
        if (!field.waitUntilFocused()) {
            std::fprintf(stderr, "round %d: the text field did not start\n", round);
            return 1;
        }
        if (isHung)
            field.stop();
        const e2e::VoxtideInstallation installation(model, settings);
        e2e::VoxtideProcess program(installation);
        if (!program.waitForLineStartingWith("WhisperContext: Model loaded", startLimit)) {
            std::fprintf(stderr, "round %d: the program did not start\n", round);
            return 1;
        }
        const auto time = pressToCue(input, speakers, marks);
        if (!time) {
            std::fprintf(stderr, "round %d: no cue\n", round);
            return 1;
        }
        (isHung ? before : answering).values.push_back(*time);
    }

    std::printf("key press to \"Pop\" with a hung program in front, %d rounds each\n", rounds);
    for (const Series* series : {&after, &before}) {
        series->print();
        std::printf("  goal under 100 ms: %s\n", series->median() < 100 && series->mean() < 100 ? "met" : "missed");
    }
    answering.print();
    return 0;
}
