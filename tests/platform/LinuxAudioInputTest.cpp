// The microphone on the session's sound server: buffers of the tap's size in the device's format
// on a capture thread of its own, one notice per change of the default input or loss of the
// source, and the server's reason when capture cannot start.
#include "Voxtide/platform/linux/LinuxAudioInput.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProcessStall.h"
#include "tests/support/SessionTools.h"
#include "tests/support/UnansweringSoundServer.h"
#include "tests/support/VirtualSource.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::AudioFormat;

class LinuxAudioInputTest : public testing::Test {
protected:
    LinuxAudioInputTest()
    {
        input.setConfigurationChangeHandler([this] { ++changes; });
    }

    void installRecordingTap(const AudioFormat& format)
    {
        input.installTap(1024, format, [this](const platform::AudioBuffer& buffer) {
            std::scoped_lock guard(mutex);
            buffers.push_back({buffer.format, buffer.frameCount(), QThread::currentThread()});
        });
    }

    std::size_t bufferCount()
    {
        std::scoped_lock guard(mutex);
        return buffers.size();
    }

    struct Delivery {
        AudioFormat format;
        std::size_t frames;
        QThread* thread;
    };

    std::atomic<int> changes = 0;
    std::mutex mutex;
    std::vector<Delivery> buffers;
    // Last, so it goes first: its capture thread feeds the members above until it ends.
    platform::LinuxAudioInput input;
};

TEST_F(LinuxAudioInputTest, DeliversBuffersOfTheTapsSizeInTheDevicesFormatOnTheCaptureThread)
{
    testsupport::VirtualSource headset("headset_mic", 48000, 2);
    ASSERT_TRUE(headset.makeDefault());
    const AudioFormat format = input.inputFormat();
    EXPECT_EQ(format, (AudioFormat{48000, 2}));
    installRecordingTap(format);
    ASSERT_TRUE(input.start());
    EXPECT_TRUE(input.isRunning());
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return bufferCount() >= 20; }, 5s));
    input.stop();
    EXPECT_FALSE(input.isRunning());

    std::scoped_lock guard(mutex);
    for (const Delivery& delivery : buffers) {
        EXPECT_EQ(delivery.format, format);
        EXPECT_EQ(delivery.frames, 1024u);
        EXPECT_NE(delivery.thread, QThread::currentThread());
    }
}

TEST_F(LinuxAudioInputTest, NoBufferReachesTheTapAfterStop)
{
    installRecordingTap(input.inputFormat());
    ASSERT_TRUE(input.start());
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return bufferCount() >= 3; }, 5s));
    input.stop();
    const std::size_t delivered = bufferCount();
    testsupport::runEventLoopUntil([] { return false; }, 200ms);
    EXPECT_LE(bufferCount(), delivered + 1); // one may have been running during the stop
    EXPECT_TRUE(testsupport::runEventLoopUntil([] { return testsupport::recordStreams().isEmpty(); }, 2s));
}

TEST_F(LinuxAudioInputTest, ASwitchOfTheDefaultInputIsReportedOnce)
{
    installRecordingTap(input.inputFormat());
    ASSERT_TRUE(input.start());
    testsupport::VirtualSource headset("headset_mic");
    ASSERT_TRUE(headset.makeDefault());
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return changes == 1; }, 3s));
    testsupport::runEventLoopUntil([] { return false; }, 300ms);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(input.inputFormat(), (AudioFormat{48000, 1}));
}

TEST_F(LinuxAudioInputTest, TheLossOfTheRecordedSourceIsReportedOnce)
{
    testsupport::VirtualSource headset("headset_mic");
    ASSERT_TRUE(headset.makeDefault());
    installRecordingTap(input.inputFormat());
    ASSERT_TRUE(input.start());
    headset.unload();
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return changes == 1; }, 3s));
    testsupport::runEventLoopUntil([] { return false; }, 300ms);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(input.inputFormat(), (AudioFormat{44100, 2})); // back on the session's microphone
}

// The server stops answering while the input is connected (stopped, as a hung one is): the input
// stops waiting for it, and is back once the server answers again.
TEST_F(LinuxAudioInputTest, AServerThatStopsAnsweringIsNoDeviceUntilItAnswersAgain)
{
    const AudioFormat format = input.inputFormat();
    ASSERT_TRUE(format.isValid());
    installRecordingTap(format);
    {
        const testsupport::ProcessStall stall(testsupport::soundServerProcess());
        EXPECT_FALSE(input.inputFormat().isValid());
        const auto started = input.start();
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), "Timeout");
    }
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return input.inputFormat() == format; }, 10s));
    ASSERT_TRUE(input.start());
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return bufferCount() >= 3; }, 5s));
    input.stop();
}

TEST_F(LinuxAudioInputTest, StartAnswersTheServersReasonWhenTheSourceIsGone)
{
    testsupport::VirtualSource headset("headset_mic");
    ASSERT_TRUE(headset.makeDefault());
    installRecordingTap(input.inputFormat());
    headset.unload();

    const auto started = input.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "No such entity");
    EXPECT_FALSE(input.isRunning());
    EXPECT_TRUE(testsupport::recordStreams().isEmpty());
}

// No server answers: none listens, or one takes the connection and never answers, as a stopped one
// does. The input reports no device and cannot start, with the reason, without waiting for an
// answer: a dictation fails as it does without a microphone.
using Unanswering = testsupport::UnansweringSoundServer::Kind;

class LinuxAudioInputWithoutAnswer : public testing::TestWithParam<std::pair<Unanswering, const char*>> { };

TEST_P(LinuxAudioInputWithoutAnswer, ReportsNoDeviceAndCannotStart)
{
    const auto [kind, reason] = GetParam();
    testsupport::UnansweringSoundServer server(kind);
    ASSERT_TRUE(server.isReady());
    platform::LinuxAudioInput input;
    EXPECT_FALSE(input.inputFormat().isValid());
    input.installTap(1024, {48000, 2}, [](const platform::AudioBuffer&) {});
    const auto started = input.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), reason);
    EXPECT_FALSE(input.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Servers, LinuxAudioInputWithoutAnswer,
    testing::Values(std::pair(Unanswering::missing, "Connection refused"), std::pair(Unanswering::silent, "Timeout")),
    [](const auto& row) { return std::string(row.param.first == Unanswering::missing ? "Missing" : "Silent"); });

} // namespace
