/*
 * A mutex-guarded test double for the microphone. The owner installs a tap and starts capture, the
 * test feeds buffers through deliver() and fires postConfigurationChange(), and the query methods
 * report what the owner set up. The tap and the change handler are held as shared pointers, so
 * each can be copied out under the lock and called after the lock is released.
 */
#include "Voxtide/platform/fake/FakeAudioInput.h"

namespace platform {

AudioFormat FakeAudioInput::inputFormat()
{
    std::scoped_lock guard(mutex);
    return deviceFormat;
}

void FakeAudioInput::installTap(std::size_t frames, const AudioFormat& tapped, Tap newTap)
{
    std::scoped_lock guard(mutex);
    framesPerBuffer = frames;
    format = tapped;
    // Replaces any earlier tap; a delivery that already copied the old tap keeps it alive through
    // the shared pointer.
    tap = std::make_shared<const Tap>(std::move(newTap));
}

void FakeAudioInput::removeTap()
{
    std::scoped_lock guard(mutex);
    tap.reset();
}

std::expected<void, std::string> FakeAudioInput::start()
{
    std::scoped_lock guard(mutex);
    // Counts every attempt, failed ones included.
    ++starts;
    if (startError)
        return std::unexpected(*startError);
    running = true;
    return {};
}

void FakeAudioInput::stop()
{
    std::scoped_lock guard(mutex);
    running = false;
}

bool FakeAudioInput::isRunning() const
{
    std::scoped_lock guard(mutex);
    return running;
}

void FakeAudioInput::setConfigurationChangeHandler(std::function<void()> handler)
{
    std::scoped_lock guard(mutex);
    // An empty function is stored as null, so a later post calls nothing.
    changeHandler = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

void FakeAudioInput::setInputFormat(const AudioFormat& newFormat)
{
    std::scoped_lock guard(mutex);
    deviceFormat = newFormat;
}

void FakeAudioInput::setStartError(std::optional<std::string> reason)
{
    std::scoped_lock guard(mutex);
    startError = std::move(reason);
}

bool FakeAudioInput::deliver(std::span<const float> samples)
{
    std::shared_ptr<const Tap> receiver;
    AudioFormat tapped;
    {
        std::scoped_lock guard(mutex);
        // stop() alone ends delivery, because the tap stays installed until removeTap().
        if (!running || !tap)
            return false;
        receiver = tap;
        tapped = format;
    }
    (*receiver)(AudioBuffer{tapped, samples});
    return true;
}

void FakeAudioInput::postConfigurationChange()
{
    std::shared_ptr<const std::function<void()>> handler;
    {
        std::scoped_lock guard(mutex);
        handler = changeHandler;
    }
    if (handler)
        (*handler)();
}

bool FakeAudioInput::isTapInstalled() const
{
    std::scoped_lock guard(mutex);
    return tap != nullptr;
}

std::size_t FakeAudioInput::tapFramesPerBuffer() const
{
    std::scoped_lock guard(mutex);
    return framesPerBuffer;
}

AudioFormat FakeAudioInput::tapFormat() const
{
    std::scoped_lock guard(mutex);
    return format;
}

int FakeAudioInput::startCount() const
{
    std::scoped_lock guard(mutex);
    return starts;
}

} // namespace platform
