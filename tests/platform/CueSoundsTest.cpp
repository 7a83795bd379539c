// The cue sounds on the session's sound server: each cue is heard whole through the speakers'
// monitor, and no output stream of the program stays open while no cue plays.
#include "Voxtide/platform/ApplicationResources.h"
#include "Voxtide/platform/linux/CueSounds.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"
#include "tests/support/UnansweringSoundServer.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sndfile.hh>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int monitorRate = 48000;
// A sample counts as sound above this, well over the resampler's noise.
constexpr int loudLevel = 1000;
// Longer than any cue plus the server's buffering, for a stream that ought to be gone by then.
constexpr auto settleTime = 1s;

double loudSeconds(const std::vector<short>& samples, int rate)
{
    const auto loud = std::count_if(samples.begin(), samples.end(), [](short sample) { return std::abs(sample) > loudLevel; });
    return static_cast<double>(loud) / rate;
}

// Playback streams on the sound server, the session's own included.
int playbackStreams()
{
    const QString listing = testsupport::runTool("pactl", {"list", "short", "sink-inputs"}).value_or(QString());
    return static_cast<int>(listing.split('\n', Qt::SkipEmptyParts).size());
}

// What the speakers play, read from their monitor as mono at monitorRate.
class SpeakerRecording {
public:
    SpeakerRecording()
    {
        process_.start("parec", {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--channels=1",
            QString("--rate=%1").arg(monitorRate)});
    }
    ~SpeakerRecording()
    {
        process_.kill();
        process_.waitForFinished();
    }
    std::vector<short> samples()
    {
        const QByteArray bytes = process_.readAllStandardOutput();
        const auto* first = reinterpret_cast<const short*>(bytes.constData());
        heard_.insert(heard_.end(), first, first + bytes.size() / 2);
        return heard_;
    }

private:
    QProcess process_;
    std::vector<short> heard_;
};

class CueSoundsTest : public testing::TestWithParam<const char*> {
protected:
    CueSoundsTest()
        : previousFolder_(platform::ApplicationResources::replaceFolder(VOXTIDE_RESOURCES_DIR))
    {
    }
    ~CueSoundsTest() override { platform::ApplicationResources::replaceFolder(previousFolder_); }

    std::filesystem::path previousFolder_;
};

TEST_P(CueSoundsTest, PlaysTheWholeCueAndLeavesNoOutputOpen)
{
    const int before = playbackStreams();
    platform::CueSounds cues;
    testsupport::runEventLoopUntil([] { return false; }, settleTime);
    EXPECT_EQ(playbackStreams(), before) << "an output is open before any cue plays";

    SpeakerRecording speakers;
    // The monitor delivers a while before the cue, so the cue's first samples are not missed.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return speakers.samples().size() >= monitorRate / 10; }));
    ASSERT_TRUE(cues.play(GetParam()));

    SndfileHandle file((std::filesystem::path(VOXTIDE_RESOURCES_DIR) / (std::string(GetParam()) + ".wav")).string());
    std::vector<short> fileSamples(static_cast<std::size_t>(file.frames() * file.channels()));
    file.readf(fileSamples.data(), file.frames());
    const double expected = loudSeconds(fileSamples, file.samplerate() * file.channels());
    ASSERT_GT(expected, 0.0);
    // A cut tail (an output stopped while the server still buffered the cue) is heard shorter.
    double heard = 0;
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return (heard = loudSeconds(speakers.samples(), monitorRate)) >= 0.97 * expected; }, 10s))
        << "heard " << heard << " s of " << expected << " s";
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return playbackStreams() == before; }, 10s))
        << "the cue's output stayed open";
}

INSTANTIATE_TEST_SUITE_P(Cues, CueSoundsTest, testing::Values("Pop", "Tink"));

// A server that takes the connection and never answers, as a stopped one does: a cue is skipped
// without waiting for it, and nothing is left to wait for at the end.
TEST(CueSounds, ASilentServerHoldsUpNoCue)
{
    const auto previous = platform::ApplicationResources::replaceFolder(VOXTIDE_RESOURCES_DIR);
    {
        testsupport::UnansweringSoundServer silent;
        ASSERT_TRUE(silent.isReady());
        platform::CueSounds cues;
        EXPECT_TRUE(cues.play("Pop"));
        EXPECT_TRUE(cues.play("Tink"));
    }
    platform::ApplicationResources::replaceFolder(previous);
}

TEST(CueSounds, AnUnknownNameIsNoSound)
{
    const auto previous = platform::ApplicationResources::replaceFolder(VOXTIDE_RESOURCES_DIR);
    platform::CueSounds cues;
    EXPECT_FALSE(cues.play("Glass"));
    platform::ApplicationResources::replaceFolder(previous);
}

} // namespace
