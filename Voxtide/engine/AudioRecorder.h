#pragma once

#include "Voxtide/platform/AudioBuffer.h"
#include "Voxtide/platform/AudioFormat.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AudioInput;
}
class AudioConverter;

// Records the default microphone for one dictation: every captured buffer is converted to 16 kHz
// mono 32-bit float and collected, and the RMS of the last buffer is kept as the live level. It
// follows a change of the default input while it records, keeping what it has.
//
// Threads: every operation may be called from any thread. The tap runs on the input's capture
// thread and converts outside `lock`, taking it only to read the converter and to append; a stop
// or a level read never waits for a conversion.
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    static constexpr std::size_t tapBufferFrames = 1024;
    static constexpr double targetSampleRate = 16000.0;
    static constexpr std::size_t outputCapacityMargin = 128; // frames beyond the rate ratio's share
    static constexpr float silentRMS = 0.0001f;              // at or below it the level is 0
    static constexpr float levelFloorDecibels = -50.0f;      // the level's 0; 0 dB is its 1

    // The process's instance, made on first use with the installed audio input; never destroyed.
    static AudioRecorder& shared();
    // A separate recorder on audioEngine, which must outlive it (tests); the program uses shared().
    static std::shared_ptr<AudioRecorder> create(platform::AudioInput& audioEngine);

    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Starts capture; false with lastError() set when the microphone cannot be used. A second call
    // while recording answers true and changes nothing.
    bool startRecording();
    // Ends capture and hands over every sample since the start (empty when nothing was recorded).
    std::vector<float> stopRecording();
    // Ends capture and drops the samples.
    void cancelRecording();

    // The last buffer's level from 0 to 1 (see audioLevel).
    float currentAudioLevel();
    // The RMS of the last converted buffer, 0 when idle: what the level meter reads.
    float currentRMSValue();
    // The level shown for an RMS: 0 up to silentRMS, then linear in decibels from -50 dB (0) to 0 dB (1).
    static float audioLevel(float rms);

    bool isRecording();
    std::optional<std::string> lastError();

    // Restarts capture on the new default input while recording (the samples so far are kept);
    // releases the input otherwise. Runs on the thread that reports the change.
    void handleEngineConfigurationChange();

private:
    explicit AudioRecorder(platform::AudioInput& engine);

    void teardownEngine();
    void installTap(const platform::AudioFormat& hardwareFormat);
    void processTap(const platform::AudioBuffer& buffer);

    platform::AudioInput& audioEngine;
    const platform::AudioFormat targetFormat{targetSampleRate, 1};
    std::shared_ptr<AudioConverter> converter; // shared with a tap converting outside the lock
    std::vector<float> recordedSamples;
    std::mutex lock; // guards converter, recordedSamples and every field below
    bool isTapInstalled = false;
    bool isRecording_ = false;
    std::optional<std::string> lastError_;
    float currentRMSValue_ = 0;
};
