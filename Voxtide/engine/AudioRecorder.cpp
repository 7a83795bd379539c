/*
 * Drives one platform audio input for a dictation. startRecording checks the hardware format,
 * builds a converter to 16 kHz mono and installs a tap, and processTap converts each buffer and
 * appends it under `lock`. A configuration change rebuilds converter and tap while recording. The
 * tap and the change handler hold only weak references, so a buffer or notice arriving after the
 * recorder is gone does nothing. teardownEngine and installTap expect `lock` held by their caller.
 */
#include "Voxtide/engine/AudioRecorder.h"

#include "Voxtide/engine/AudioConverter.h"
#include "Voxtide/platform/AudioInput.h"
#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/PlatformService.h"

#include <cmath>
#include <format>

using platform::Console;

// Held by a shared_ptr rather than as a plain static because the tap captures weak_from_this(),
// which is empty for an object no shared_ptr owns.
AudioRecorder& AudioRecorder::shared()
{
    // Deliberately leaked: the recorder outlives static destruction, so a late capture callback or
    // notice never meets a destroyed recorder.
    static auto* const instance = new std::shared_ptr<AudioRecorder>(create(platform::Service<platform::AudioInput>::get()));
    return **instance;
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(platform::AudioInput& audioEngine)
{
    // The constructor is private, so the object is made with new; the handler's weak_ptr keeps the
    // input from holding the recorder alive.
    std::shared_ptr<AudioRecorder> recorder(new AudioRecorder(audioEngine));
    audioEngine.setConfigurationChangeHandler([weak = std::weak_ptr(recorder)] {
        if (const auto self = weak.lock())
            self->handleEngineConfigurationChange();
    });
    return recorder;
}

AudioRecorder::AudioRecorder(platform::AudioInput& engine)
    : audioEngine(engine)
{
}

AudioRecorder::~AudioRecorder()
{
    // Cleared before teardown so the input keeps no callback into a recorder being destroyed.
    audioEngine.setConfigurationChangeHandler({});
    std::scoped_lock guard(lock);
    teardownEngine();
}

void AudioRecorder::teardownEngine()
{
    // Capture stops before the tap goes; after the reset a later tap call finds no converter and
    // returns, while one already converting keeps its own copy.
    if (audioEngine.isRunning())
        audioEngine.stop();
    if (isTapInstalled) {
        audioEngine.removeTap();
        isTapInstalled = false;
    }
    converter.reset();
}

void AudioRecorder::installTap(const platform::AudioFormat& hardwareFormat)
{
    audioEngine.installTap(tapBufferFrames, hardwareFormat, [weak = weak_from_this()](const platform::AudioBuffer& buffer) {
        if (const auto self = weak.lock())
            self->processTap(buffer);
    });
    isTapInstalled = true;
}

bool AudioRecorder::startRecording()
{
    std::scoped_lock guard(lock);
    if (isRecording_)
        return true;
    lastError_.reset();
    recordedSamples.clear();
    currentRMSValue_ = 0;

    const platform::AudioFormat hardwareFormat = audioEngine.inputFormat();
    if (!hardwareFormat.isValid()) {
        lastError_ = "No valid audio input device found.";
        Console::printLine("AudioRecorder: Invalid input hardware format: " + hardwareFormat.description());
        return false;
    }
    std::shared_ptr<AudioConverter> made = AudioConverter::make(hardwareFormat, targetFormat);
    if (!made) {
        lastError_ = std::format("Could not initialize audio converter for format {}.", hardwareFormat.description());
        Console::printLine(std::format("AudioRecorder: Could not create AVAudioConverter from {} to {}",
            hardwareFormat.description(), targetFormat.description()));
        return false;
    }
    converter = std::move(made);
    // installTap does not check for an existing tap, so one left installed is removed first.
    if (isTapInstalled)
        audioEngine.removeTap();
    installTap(hardwareFormat);

    if (const auto started = audioEngine.start(); !started) {
        Console::printLine("AudioRecorder: Failed to start AVAudioEngine: " + started.error());
        lastError_ = "Microphone error: " + started.error();
        audioEngine.removeTap();
        isTapInstalled = false;
        return false;
    }
    isRecording_ = true;
    return true;
}

void AudioRecorder::processTap(const platform::AudioBuffer& buffer)
{
    std::shared_ptr<AudioConverter> current;
    {
        std::scoped_lock guard(lock);
        current = converter;
    }
    // Written as a negated comparison so a NaN rate is refused too; a zero rate would divide by
    // zero below.
    if (!current || !(buffer.format.sampleRate > 0))
        return;

    // For a 1024-frame buffer at 48000 Hz: 1024 × 16000 / 48000 = 341.3, plus 128, truncates to
    // 469 frames of room.
    const auto capacity = static_cast<std::size_t>(
        static_cast<double>(buffer.frameCount()) * (targetSampleRate / buffer.format.sampleRate) + outputCapacityMargin);
    std::vector<float> output(capacity);
    const auto converted = current->convert(buffer, output);
    if (!converted) {
        Console::printLine("AudioRecorder conversion error: " + converted.error());
        return;
    }
    const std::size_t count = *converted;
    // The resampler may produce nothing for a buffer; then nothing is appended and the last level
    // stays.
    if (count == 0)
        return;
    output.resize(count);
    float sumOfSquares = 0;
    for (const float sample : output)
        sumOfSquares += sample * sample;
    const float rms = std::sqrt(sumOfSquares / static_cast<float>(count));

    std::scoped_lock guard(lock);
    recordedSamples.insert(recordedSamples.end(), output.begin(), output.end());
    currentRMSValue_ = rms;
}

std::vector<float> AudioRecorder::stopRecording()
{
    std::scoped_lock guard(lock);
    teardownEngine();
    isRecording_ = false;
    currentRMSValue_ = 0;
    // std::exchange hands over the samples and leaves the member empty for the next recording.
    return std::exchange(recordedSamples, {});
}

void AudioRecorder::cancelRecording()
{
    stopRecording();
}

float AudioRecorder::currentRMSValue()
{
    std::scoped_lock guard(lock);
    return currentRMSValue_;
}

float AudioRecorder::currentAudioLevel()
{
    return audioLevel(currentRMSValue());
}

float AudioRecorder::audioLevel(float rms)
{
    // This check also keeps zero and negative values out of log10. RMS 0.01 is -40 dB, giving (-40
    // + 50) / 50 = 0.2; RMS 0.003 is about -50.5 dB, under the floor, so 0.
    if (rms <= silentRMS)
        return 0;
    const float decibels = 20.0f * std::log10(rms);
    if (decibels < levelFloorDecibels)
        return 0;
    if (decibels >= 0)
        return 1;
    return (decibels - levelFloorDecibels) / -levelFloorDecibels;
}

bool AudioRecorder::isRecording()
{
    std::scoped_lock guard(lock);
    return isRecording_;
}

std::optional<std::string> AudioRecorder::lastError()
{
    std::scoped_lock guard(lock);
    return lastError_;
}

void AudioRecorder::handleEngineConfigurationChange()
{
    std::scoped_lock guard(lock);
    // Not recording: the input is released and nothing is rebuilt.
    if (!isRecording_) {
        teardownEngine();
        return;
    }
    Console::printLine("AudioRecorder: Audio engine configuration changed during active recording. Reconfiguring...");
    // Tap and converter were made for the previous format, so both are replaced; recordedSamples
    // is left as it is.
    audioEngine.stop();
    if (isTapInstalled) {
        audioEngine.removeTap();
        isTapInstalled = false;
    }
    const platform::AudioFormat hardwareFormat = audioEngine.inputFormat();
    if (!hardwareFormat.isValid()) {
        Console::printLine("AudioRecorder: Invalid hardware format after route change: " + hardwareFormat.description());
        return;
    }
    std::shared_ptr<AudioConverter> made = AudioConverter::make(hardwareFormat, targetFormat);
    if (!made) {
        Console::printLine("AudioRecorder: Failed to create AVAudioConverter for new hardware format: " + hardwareFormat.description());
        return;
    }
    converter = std::move(made);
    installTap(hardwareFormat);
    if (const auto started = audioEngine.start(); !started) {
        Console::printLine("AudioRecorder: Failed to restart audio engine after route change: " + started.error());
        lastError_ = started.error();
        return;
    }
    Console::printLine("AudioRecorder: Successfully restarted audio engine after route change.");
}
