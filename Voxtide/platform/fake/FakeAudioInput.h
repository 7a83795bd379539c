#pragma once

#include "Voxtide/platform/AudioInput.h"

#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace platform {

// A scriptable microphone for tests: the test sets the device format and whether a start fails,
// delivers buffers itself (the calling thread plays the capture thread) and posts configuration
// changes; the fake records what its owner asked of it.
class FakeAudioInput final : public AudioInput {
public:
    AudioFormat inputFormat() override;
    void installTap(std::size_t framesPerBuffer, const AudioFormat& format, Tap tap) override;
    void removeTap() override;
    std::expected<void, std::string> start() override;
    void stop() override;
    bool isRunning() const override;
    void setConfigurationChangeHandler(std::function<void()> handler) override;

    // The device's format as inputFormat() reports it (invalid: no device).
    void setInputFormat(const AudioFormat& format);
    // The reason the next starts fail with; none lets them succeed.
    void setStartError(std::optional<std::string> reason);

    // Runs the tap with interleaved samples in the tapped format, as a running capture would;
    // answers whether a tap received them (capture running with a tap installed).
    bool deliver(std::span<const float> samples);
    // Runs the configuration-change handler on the calling thread, as the server would post it.
    void postConfigurationChange();

    bool isTapInstalled() const;
    std::size_t tapFramesPerBuffer() const;
    AudioFormat tapFormat() const;
    int startCount() const;

private:
    mutable std::mutex mutex;
    AudioFormat deviceFormat{48000.0, 2};
    std::optional<std::string> startError;
    std::shared_ptr<const Tap> tap;
    std::size_t framesPerBuffer = 0;
    AudioFormat format;
    bool running = false;
    int starts = 0;
    std::shared_ptr<const std::function<void()>> changeHandler;
};

} // namespace platform
