// The recorder's logic on the scriptable microphone: conversion, start and stop, failures and
// route changes, driven buffer by buffer where a real device cannot be made deterministic.
#include "Voxtide/engine/AudioRecorder.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/SyntheticAudio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

namespace {

using platform::AudioFormat;
using testing::ElementsAre;

// Chunk size for deliverInBuffers, taken from the recorder's own tap constant so the fake delivers
// buffers of the size the recorder asks for.
constexpr std::size_t framesPerBuffer = AudioRecorder::tapBufferFrames;

// Fixture wiring a fresh recorder to a scriptable fake input and capturing console output; each
// test gets new instances, so samples and console lines never carry over between tests.
class AudioRecorderTest : public testing::Test {
protected:
    // Delivers interleaved samples to the running capture in the tap's buffer size.
    void deliverInBuffers(std::span<const float> samples)
    {
        // Floats per chunk are frames times channels: with 1024 frames, stereo chunks hold 2048
        // floats, so one second at 48 kHz stereo (96000 floats) arrives as 46 full buffers and a
        // last one of 1792.
        const std::size_t step = framesPerBuffer * static_cast<std::size_t>(input.tapFormat().channelCount);
        // The last chunk is cut to what remains; a refused delivery fails the test and stops
        // delivering the rest.
        for (std::size_t offset = 0; offset < samples.size(); offset += step)
            ASSERT_TRUE(input.deliver(samples.subspan(offset, std::min(step, samples.size() - offset))));
    }

    platform::FakeAudioInput input;
    // Built from input, so input must stay declared before it; the recorder is not started here.
    std::shared_ptr<AudioRecorder> recorder = AudioRecorder::create(input);
    // Collects the recorder's console lines, which the failure and route-change tests compare word
    // for word.
    testsupport::ConsoleCapture console;
};

// A sine of amplitude A gives A/√2, e.g. 0.5 gives about 0.354; callers pass non-empty spans.
float rmsOf(std::span<const float> samples)
{
    const float sum = std::accumulate(samples.begin(), samples.end(), 0.0f, [](float total, float s) { return total + s * s; });
    return std::sqrt(sum / static_cast<float>(samples.size()));
}

// Rising zero crossings per second of 16 kHz samples: the tone's frequency.
double frequencyOf(std::span<const float> samples)
{
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    // Over the 14000-sample middle (0.875 s), a 440 Hz tone crosses upward about 385 times, and
    // 385 × 16000 / 14000 = 440.
    return crossings * AudioRecorder::targetSampleRate / static_cast<double>(samples.size());
}

// One device format to convert; rightChannelAmplitude sets the second channel's tone and is unused
// for mono.
struct ConversionCase {
    const char* name;
    AudioFormat device;
    float rightChannelAmplitude; // stereo only
};

class AudioRecorderConversion : public AudioRecorderTest, public testing::WithParamInterface<ConversionCase> {};

// One second of a 440 Hz tone at amplitude 0.5 in the device's format comes out as one second of
// the same tone at 16 kHz: the first channel is kept, and the resampler's state carries across
// buffers (a reset per buffer would click at every boundary and shift the length).
TEST_P(AudioRecorderConversion, OneSecondOfToneBecomesOneSecondAt16kHz)
{
    const ConversionCase& row = GetParam();
    // The fake reports this format, and the recorder must tap it unconverted, as the next line
    // checks.
    input.setInputFormat(row.device);
    ASSERT_TRUE(recorder->startRecording());
    EXPECT_EQ(input.tapFormat(), row.device);
    EXPECT_EQ(input.tapFramesPerBuffer(), 1024u);

    // One second of frames at the device's own rate, e.g. 44100 at 44.1 kHz.
    const auto frames = static_cast<std::size_t>(row.device.sampleRate);
    const std::vector<float> left = testsupport::tone(frames, 0.5f, 440.0f, row.device.sampleRate);
    const std::vector<float> samples = row.device.channelCount == 1
        ? left
        : testsupport::interleave({left, testsupport::tone(frames, row.rightChannelAmplitude, 440.0f, row.device.sampleRate)});
    deliverInBuffers(samples);
    const std::vector<float> recorded = recorder->stopRecording();

    // The resampler holds back its filter delay (about 25 ms), no more.
    EXPECT_LE(recorded.size(), 16000u);
    // Sixteen thousand outputs less the held-back delay of roughly 400 samples at 16 kHz is about
    // 15600, so 15500 leaves a margin.
    EXPECT_GE(recorded.size(), 15500u);
    // Samples 1000 to 15000 skip the filter's start-up and stay inside the shortest accepted
    // output of 15500.
    const std::span<const float> middle = std::span(recorded).subspan(1000, 14000);
    // A sine of amplitude 0.5 has an RMS of about 0.354; lost gain or a mix of both channels would
    // miss it.
    EXPECT_NEAR(rmsOf(middle), 0.5f / std::numbers::sqrt2_v<float>, 0.005f);
    EXPECT_NEAR(frequencyOf(middle), 440.0, 2.0);
    // A smooth tone has no jump at the buffer boundaries.
    float largestStep = 0;
    for (std::size_t i = 1; i < middle.size(); ++i)
        largestStep = std::max(largestStep, std::abs(middle[i] - middle[i - 1]));
    // A·sin(2πft) changes per sample by at most A·2πf/fs: 0.5 × 2π × 440 / 16000 ≈ 0.0864, allowed
    // 5% more; a click at a buffer edge would exceed it.
    EXPECT_LT(largestStep, 0.5f * 2 * std::numbers::pi_v<float> * 440.0f / 16000.0f * 1.05f);
}

// With the right channel silent, a mix of both channels would give an RMS near 0.177 instead of
// 0.354, so that row checks the channel choice; the 16 kHz mono row needs no rate change at all.
INSTANTIATE_TEST_SUITE_P(DeviceFormats, AudioRecorderConversion,
    testing::Values(ConversionCase{"Stereo48kHz", {48000, 2}, 0.5f}, ConversionCase{"Stereo44k1Hz", {44100, 2}, 0.5f},
        ConversionCase{"Mono16kHz", {16000, 1}, 0}, ConversionCase{"Mono22k05Hz", {22050, 1}, 0},
        ConversionCase{"StereoWithASilentRightChannel", {48000, 2}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AudioRecorderTest, StartingTwiceKeepsTheSamplesAndStartsTheInputOnce)
{
    input.setInputFormat({16000, 1});
    ASSERT_TRUE(recorder->startRecording());
    deliverInBuffers(testsupport::tone(4096, 0.3f));
    // A second start while recording still answers true.
    EXPECT_TRUE(recorder->startRecording());
    deliverInBuffers(testsupport::tone(4096, 0.3f));

    EXPECT_EQ(input.startCount(), 1);
    // Both deliveries are kept: 4096 + 4096 samples at 16 kHz, less the filter delay, leave at
    // least 8000.
    EXPECT_GE(recorder->stopRecording().size(), 8000u);
}

TEST_F(AudioRecorderTest, StopWithoutStartIsEmptyAndIdle)
{
    EXPECT_TRUE(recorder->stopRecording().empty());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input.isRunning());
    EXPECT_FALSE(input.isTapInstalled());
}

TEST_F(AudioRecorderTest, LevelFollowsTheLastBufferAndIsZeroAfterAStopUntilTheNextBuffer)
{
    input.setInputFormat({16000, 1});
    ASSERT_TRUE(recorder->startRecording());
    EXPECT_EQ(recorder->currentAudioLevel(), 0);
    // Amplitude 0.1·√2 gives RMS 0.1, which is −20 dB, and (−20 + 50) / 50 = 0.6.
    deliverInBuffers(testsupport::tone(4096, 0.1f * std::numbers::sqrt2_v<float>));
    EXPECT_NEAR(recorder->currentRMSValue(), 0.1f, 0.002f);
    EXPECT_NEAR(recorder->currentAudioLevel(), 0.6f, 0.01f);

    recorder->stopRecording();
    // Stopping also zeroes the level, stops the input and removes its tap.
    EXPECT_EQ(recorder->currentAudioLevel(), 0);
    EXPECT_FALSE(input.isRunning());
    EXPECT_FALSE(input.isTapInstalled());

    ASSERT_TRUE(recorder->startRecording());
    EXPECT_EQ(recorder->currentAudioLevel(), 0);
    deliverInBuffers(testsupport::tone(2048, 0.5f));
    // Amplitude 0.5 gives RMS ≈ 0.354, about −9 dB, so the level is near 0.82.
    EXPECT_GT(recorder->currentAudioLevel(), 0.8f);
}

TEST_F(AudioRecorderTest, CancelDropsTheSamples)
{
    input.setInputFormat({16000, 1});
    ASSERT_TRUE(recorder->startRecording());
    deliverInBuffers(testsupport::tone(4096, 0.3f));
    recorder->cancelRecording();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input.isRunning());
    ASSERT_TRUE(recorder->startRecording());
    // Nothing is delivered after the restart, so an empty result shows the 4096 samples from
    // before the cancel were discarded, not kept for the next session.
    EXPECT_TRUE(recorder->stopRecording().empty());
}

// A failing start: the device format, an optional error the fake reports on start, the expected
// lastError text and the single expected console line.
struct StartFailure {
    const char* name;
    AudioFormat device;
    std::optional<std::string> startError;
    std::string lastError;
    std::string line;
};

class AudioRecorderStartFailure : public AudioRecorderTest, public testing::WithParamInterface<StartFailure> {};

TEST_P(AudioRecorderStartFailure, AnswersFalseWithTheMessageAndLeavesNoTap)
{
    const StartFailure& row = GetParam();
    input.setInputFormat(row.device);
    input.setStartError(row.startError);

    EXPECT_FALSE(recorder->startRecording());
    EXPECT_EQ(recorder->lastError(), row.lastError);
    EXPECT_THAT(console.lines(), ElementsAre(row.line));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input.isTapInstalled());
    EXPECT_FALSE(input.isRunning());

    // The next start clears the message.
    input.setInputFormat({48000, 2});
    input.setStartError(std::nullopt);
    EXPECT_TRUE(recorder->startRecording());
    EXPECT_EQ(recorder->lastError(), std::nullopt);
}

// Zero channels or rate fails the hardware-format check; an infinite rate passes it, but no
// converter to 16 kHz mono can be made; a refused input start comes back with a "Microphone error"
// prefix.
INSTANTIATE_TEST_SUITE_P(Failures, AudioRecorderStartFailure,
    testing::Values(
        StartFailure{"NoDevice", {0, 0}, std::nullopt, "No valid audio input device found.",
            "AudioRecorder: Invalid input hardware format: <0 ch, 0 Hz, Float32>"},
        StartFailure{"NoChannels", {48000, 0}, std::nullopt, "No valid audio input device found.",
            "AudioRecorder: Invalid input hardware format: <0 ch, 48000 Hz, Float32>"},
        StartFailure{"UnconvertibleRate", {std::numeric_limits<double>::infinity(), 2}, std::nullopt,
            "Could not initialize audio converter for format <2 ch, inf Hz, Float32, interleaved>.",
            "AudioRecorder: Could not create AVAudioConverter from <2 ch, inf Hz, Float32, interleaved> to <1 ch, 16000 Hz, Float32>"},
        StartFailure{"InputRefusesToStart", {48000, 2}, "Access denied", "Microphone error: Access denied",
            "AudioRecorder: Failed to start AVAudioEngine: Access denied"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AudioRecorderTest, RouteChangeWhileIdleOnlyTearsDown)
{
    // With nothing recording, the change must not start the input or log anything.
    recorder->handleEngineConfigurationChange();
    EXPECT_FALSE(input.isRunning());
    EXPECT_FALSE(input.isTapInstalled());
    EXPECT_EQ(input.startCount(), 0);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(AudioRecorderTest, RouteChangeWhileRecordingKeepsTheSamplesAndGoesOnInTheNewFormat)
{
    input.setInputFormat({44100, 2});
    ASSERT_TRUE(recorder->startRecording());
    const std::vector<float> before = testsupport::tone(44100, 0.5f, 440.0f, 44100);
    deliverInBuffers(testsupport::interleave({before, before}));

    // Mid-recording the device switches from 44.1 kHz stereo to 48 kHz mono; the recorder must
    // reinstall its tap in the new format and restart the input.
    input.setInputFormat({48000, 1});
    input.postConfigurationChange();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(input.tapFormat(), (AudioFormat{48000, 1}));
    EXPECT_TRUE(input.isRunning());
    deliverInBuffers(testsupport::tone(48000, 0.2f, 440.0f, 48000));

    const std::vector<float> recorded = recorder->stopRecording();
    EXPECT_THAT(console.lines(), ElementsAre(
        "AudioRecorder: Audio engine configuration changed during active recording. Reconfiguring...",
        "AudioRecorder: Successfully restarted audio engine after route change."));
    // About one second from each device gives close to 32000 at 16 kHz; 31000 allows for the
    // samples each converter holds back.
    ASSERT_GE(recorded.size(), 31000u);
    EXPECT_LE(recorded.size(), 32000u);
    // Samples 2000 to 14000 fall in the first second (amplitude 0.5, RMS ≈ 0.354), the last 12000
    // in the second (amplitude 0.2, RMS ≈ 0.141).
    EXPECT_NEAR(rmsOf(std::span(recorded).subspan(2000, 12000)), 0.5f / std::numbers::sqrt2_v<float>, 0.005f);
    EXPECT_NEAR(rmsOf(std::span(recorded).last(12000)), 0.2f / std::numbers::sqrt2_v<float>, 0.005f);
}

// A route change whose restart fails; in the table below, lastError is set only when the input
// refuses to restart.
struct RouteChangeFailure {
    const char* name;
    AudioFormat newDevice;
    std::optional<std::string> startError;
    std::string line;
    std::optional<std::string> lastError;
};

class AudioRecorderRouteChangeFailure : public AudioRecorderTest, public testing::WithParamInterface<RouteChangeFailure> {};

// After a failed restart the recorder stays recording with no capture; the next stop ends it with
// the samples from before the change.
TEST_P(AudioRecorderRouteChangeFailure, KeepsRecordingWithoutCaptureAndStopGivesTheEarlierSamples)
{
    const RouteChangeFailure& row = GetParam();
    input.setInputFormat({16000, 1});
    ASSERT_TRUE(recorder->startRecording());
    deliverInBuffers(testsupport::tone(8192, 0.3f));

    input.setInputFormat(row.newDevice);
    input.setStartError(row.startError);
    input.postConfigurationChange();

    // Only the last console line is compared, so lines logged before the failure do not matter.
    EXPECT_EQ(console.lines().back(), row.line);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_FALSE(input.isRunning());
    // With no capture running, the fake refuses the buffer, so nothing from the new device is
    // recorded.
    EXPECT_FALSE(input.deliver(testsupport::tone(1024, 0.3f)));
    EXPECT_EQ(recorder->lastError(), row.lastError);
    // The 8192 samples from before the change survive, leaving at least 8000 after the filter
    // delay.
    EXPECT_GE(recorder->stopRecording().size(), 8000u);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input.isTapInstalled());
}

INSTANTIATE_TEST_SUITE_P(Failures, AudioRecorderRouteChangeFailure,
    testing::Values(
        RouteChangeFailure{"DeviceGone", {0, 0}, std::nullopt,
            "AudioRecorder: Invalid hardware format after route change: <0 ch, 0 Hz, Float32>", std::nullopt},
        RouteChangeFailure{"UnconvertibleFormat", {std::numeric_limits<double>::infinity(), 1}, std::nullopt,
            "AudioRecorder: Failed to create AVAudioConverter for new hardware format: <1 ch, inf Hz, Float32>", std::nullopt},
        RouteChangeFailure{"RestartRefused", {48000, 1}, "Device busy",
            "AudioRecorder: Failed to restart audio engine after route change: Device busy", "Device busy"}),
    [](const auto& row) { return std::string(row.param.name); });

struct LevelCase {
    float rms;
    float level;
};

// Tests the static mapping directly, with no recorder or fixture.
class AudioLevelMapping : public testing::TestWithParam<LevelCase> {};

TEST_P(AudioLevelMapping, MapsRMSLinearlyInDecibelsFromMinus50To0)
{
    EXPECT_NEAR(AudioRecorder::audioLevel(GetParam().rms), GetParam().level, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, AudioLevelMapping,
    testing::Values(LevelCase{0, 0}, LevelCase{0.0001f, 0}, LevelCase{0.0002f, 0}, LevelCase{0.00317f, 0.000424f},
        LevelCase{0.01f, 0.2f}, LevelCase{0.1f, 0.6f}, LevelCase{0.5f, 0.879588f}, LevelCase{1.0f, 1}, LevelCase{2.0f, 1}));

} // namespace
