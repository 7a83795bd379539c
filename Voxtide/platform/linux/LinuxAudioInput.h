#pragma once

#include "Voxtide/platform/AudioInput.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform {

class PulseAudioSource;

// The microphone on a Linux desktop: the sound server's default source (PulseAudio, or PipeWire's
// PulseAudio service), captured in its own rate and channel count. The server library's event
// thread collects the samples into buffers of the tap's size and hands them to a capture thread of
// our own, which runs the tap and the configuration-change handler: neither ever runs inside the
// library's lock, so either may wait on its owner's lock while the owner stops or starts capture.
//
// Threads: as AudioInput; the destructor must not run on the capture thread.
class LinuxAudioInput final : public AudioInput {
public:
    LinuxAudioInput();
    ~LinuxAudioInput() override;

    LinuxAudioInput(const LinuxAudioInput&) = delete;
    LinuxAudioInput& operator=(const LinuxAudioInput&) = delete;

    AudioFormat inputFormat() override;
    void installTap(std::size_t framesPerBuffer, const AudioFormat& format, Tap tap) override;
    void removeTap() override;
    std::expected<void, std::string> start() override;
    void stop() override;
    bool isRunning() const override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;

private:
    struct TapSettings {
        std::size_t framesPerBuffer = 0;
        AudioFormat format;
        std::shared_ptr<const Tap> tap;
    };

    void collect(std::span<const float> samples);          // the library's event thread
    void postConfigurationChange();                        // the library's event thread
    void discardCapture();

    std::mutex mutex;                 // guards the members up to the capture thread's
    TapSettings installedTap;         // what the next start() captures into
    TapSettings activeTap;            // what the running capture feeds; empty when stopped
    std::vector<float> partialBuffer; // samples short of a whole buffer
    std::shared_ptr<const std::function<void()>> changeHandler;
    // Bumped whenever capture ends: a buffer queued under an older number is dropped.
    std::atomic<std::uint64_t> captureGeneration = 0;

    QThread captureThread;
    std::unique_ptr<QObject> captureContext; // lives on captureThread; queued work runs there
    std::unique_ptr<PulseAudioSource> source;
};

} // namespace platform
