#pragma once

#include "Voxtide/platform/AudioBuffer.h"
#include "Voxtide/platform/AudioFormat.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace platform {

// The microphone: capture from the system's default input in the device's own format, with a tap
// that receives every captured buffer, and a notice when the input's configuration changes (the
// default input switched to another device, or the device gone).
//
// Threads: every method may be called from any thread, the capture thread included (from inside
// the tap or the handler). The tap runs on the capture thread, one buffer at a time and in order;
// the input holds no lock of its own while it runs the tap or the handler, so both may wait on
// their owner's lock while another thread holds that lock and calls stop() or start().
class AudioInput {
public:
    using Tap = std::function<void(const AudioBuffer& buffer)>;

    virtual ~AudioInput() = default;

    // The current default input's format; an invalid format when there is no input device (or no
    // sound server). May wait briefly for the sound server.
    virtual AudioFormat inputFormat() = 0;

    // Sets the tap that start() feeds: buffers of about framesPerBuffer frames in format (the
    // format inputFormat() reported). Replaces an earlier tap. Takes effect at the next start().
    virtual void installTap(std::size_t framesPerBuffer, const AudioFormat& format, Tap tap) = 0;
    // Drops the tap: no buffer reaches it after this returns (one already running may finish).
    virtual void removeTap() = 0;

    // Opens the default input and starts capture into the tap; the microphone is in use from here
    // until stop(). Answers the sound server's reason when the input cannot start.
    virtual std::expected<void, std::string> start() = 0;
    // Stops capture and releases the microphone. Never waits for a running tap.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // handler runs on the input's notification thread (may be the capture thread) after the
    // default input changed or the device in use went away, once per settled change. An empty
    // handler removes it. Set it before the first start.
    virtual void setConfigurationChangeHandler(std::function<void()> handler) = 0;
};

} // namespace platform
