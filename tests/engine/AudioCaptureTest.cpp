// The recorder on the session's sound server: speech from espeak-ng played into the virtual
// microphone, default-input switches and a source that disappears while recording.
#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/platform/linux/LinuxAudioInput.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SessionTools.h"
#include "tests/support/Speech.h"
#include "tests/support/VirtualSource.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono_literals;

constexpr char restartedLine[] = "AudioRecorder: Successfully restarted audio engine after route change.";

class AudioCaptureTest : public testing::Test {
protected:
    // Plays speech into sink while watching the recorder's level; answers the highest level seen.
    float highestLevelWhilePlaying(const testsupport::Speech& spoken, const QString& sink)
    {
        const auto player = spoken.startPlayingInto(sink);
        float highest = 0;
        testsupport::runEventLoopUntil([&] {
            highest = std::max(highest, recorder->currentAudioLevel());
            return player->state() == QProcess::NotRunning;
        });
        EXPECT_EQ(player->exitCode(), 0);
        return highest;
    }

    bool waitForLine(const std::string& line)
    {
        return testsupport::runEventLoopUntil([&] { return console.count(line) > 0; }, 5s);
    }

    testsupport::ConsoleCapture console;
    platform::LinuxAudioInput input;
    std::shared_ptr<AudioRecorder> recorder = AudioRecorder::create(input);
    const testsupport::Speech speech{"The quick brown fox jumps over the lazy dog."};
};

float peakOf(std::span<const float> samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

// Long enough for a busy sound server to hand over the last buffers of a sentence.
constexpr auto serverDrainTime = 1000ms;

TEST_F(AudioCaptureTest, SpeechIsCapturedAt16kHzWithALevelAboveSilence)
{
    ASSERT_GT(speech.seconds(), 1.0);
    QElapsedTimer clock;
    ASSERT_TRUE(recorder->startRecording()) << recorder->lastError().value_or("");
    clock.start();
    // The session feeds the microphone digital silence between sentences.
    testsupport::runEventLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(recorder->currentAudioLevel(), 0);

    EXPECT_GT(highestLevelWhilePlaying(speech, testsupport::micSink()), 0.3f);
    // The sound server may still hold the last buffers when the player ends (more on a busy machine).
    testsupport::runEventLoopUntil([] { return false; }, serverDrainTime);
    const std::vector<float> samples = recorder->stopRecording();
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

    // The sentence lasts as long at 16 kHz as in the file it was played from.
    EXPECT_NEAR(testsupport::voicedSeconds(samples, 16000.0), speech.voicedSeconds(), 0.02 * speech.voicedSeconds());
    EXPECT_LE(static_cast<double>(samples.size()), seconds * 16000.0);
    EXPECT_GT(peakOf(samples), 0.1f);
    EXPECT_EQ(recorder->currentAudioLevel(), 0);
}

TEST_F(AudioCaptureTest, StartingAgainWhileRecordingKeepsTheSpeech)
{
    ASSERT_TRUE(recorder->startRecording());
    ASSERT_TRUE(speech.playInto(testsupport::micSink()));
    EXPECT_TRUE(recorder->startRecording());
    testsupport::runEventLoopUntil([] { return false; }, serverDrainTime);
    const std::vector<float> samples = recorder->stopRecording();
    EXPECT_NEAR(testsupport::voicedSeconds(samples, 16000.0), speech.voicedSeconds(), 0.02 * speech.voicedSeconds());
}

TEST_F(AudioCaptureTest, StopWithoutStartIsEmptyAndTheMicrophoneIsOpenOnlyWhileRecording)
{
    EXPECT_TRUE(recorder->stopRecording().empty());
    EXPECT_TRUE(testsupport::recordStreams().isEmpty());

    ASSERT_TRUE(recorder->startRecording());
    EXPECT_EQ(testsupport::recordStreams().size(), 1);
    recorder->stopRecording();
    EXPECT_TRUE(testsupport::runEventLoopUntil([] { return testsupport::recordStreams().isEmpty(); }, 2s));
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(AudioCaptureTest, SwitchingTheDefaultInputKeepsTheEarlierSpeechAndGoesOnWithTheNewDevice)
{
    ASSERT_TRUE(recorder->startRecording());
    ASSERT_TRUE(speech.playInto(testsupport::micSink()));

    testsupport::VirtualSource headset("headset_mic", 48000, 1);
    ASSERT_TRUE(headset.makeDefault());
    ASSERT_TRUE(waitForLine(restartedLine));
    const QStringList streams = testsupport::recordStreams();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0].split('\t').value(1), testsupport::indexOf("sources", "headset_mic"));

    EXPECT_GT(highestLevelWhilePlaying(speech, headset.sink()), 0.3f);
    const std::vector<float> samples = recorder->stopRecording();
    // The first sentence, played before the switch, is still at the start.
    const auto firstSentence = static_cast<std::size_t>(speech.seconds() * 16000.0);
    ASSERT_GT(samples.size(), 2 * firstSentence);
    EXPECT_GT(peakOf(std::span(samples).first(firstSentence)), 0.1f);
    EXPECT_EQ(console.count("AudioRecorder: Audio engine configuration changed during active recording. Reconfiguring..."), 1);
}

TEST_F(AudioCaptureTest, AnInputThatDisappearsWhileRecordingFallsBackWithoutLosingTheRecording)
{
    testsupport::VirtualSource headset("headset_mic", 48000, 2);
    ASSERT_TRUE(headset.makeDefault());
    ASSERT_TRUE(recorder->startRecording());
    ASSERT_TRUE(speech.playInto(headset.sink()));

    headset.unload();
    ASSERT_TRUE(waitForLine(restartedLine));
    // The server's default went back to the session's microphone, and capture goes on there.
    EXPECT_GT(highestLevelWhilePlaying(speech, testsupport::micSink()), 0.3f);
    const std::vector<float> samples = recorder->stopRecording();
    EXPECT_GT(peakOf(std::span(samples).first(static_cast<std::size_t>(speech.seconds() * 16000.0))), 0.1f);
    EXPECT_TRUE(testsupport::runEventLoopUntil([] { return testsupport::recordStreams().isEmpty(); }, 2s));
}

TEST_F(AudioCaptureTest, WithNoInputDeviceStartFailsWithTheMessage)
{
    // Without these modules the server has no source at all (not even a monitor).
    for (const char* module : {"module-always-sink", "module-remap-source", "module-null-sink"})
        ASSERT_TRUE(testsupport::runTool("pactl", {"unload-module", module}));

    EXPECT_FALSE(recorder->startRecording());
    EXPECT_EQ(recorder->lastError(), "No valid audio input device found.");
    EXPECT_EQ(console.count("AudioRecorder: Invalid input hardware format: <0 ch, 0 Hz, Float32>"), 1);
    EXPECT_TRUE(testsupport::recordStreams().isEmpty());
}

} // namespace
