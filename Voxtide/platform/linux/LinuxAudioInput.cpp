/*
 * Gathers the sound server's float samples into tap-sized buffers and runs the tap on a capture
 * thread of its own. installTap stores settings that start() copies into the active tap before
 * opening the source. stop, removeTap and a failed start clear the active tap and bump the
 * generation, so buffers already queued are dropped when they run. The mutex guards the tap
 * settings, the partial buffer and the change handler, and the handler is also called on the
 * capture thread.
 */
#include "Voxtide/platform/linux/LinuxAudioInput.h"

#include "Voxtide/platform/linux/PulseAudioSource.h"

#include <QMetaObject>

namespace platform {

LinuxAudioInput::LinuxAudioInput()
    : captureContext(std::make_unique<QObject>())
{
    captureThread.setObjectName("Voxtide capture");
    // The context moves before the thread starts and before the source exists, so every call
    // queued by the source's callbacks runs on the capture thread.
    captureContext->moveToThread(&captureThread);
    captureThread.start();
    source = std::make_unique<PulseAudioSource>([this](std::span<const float> samples) { collect(samples); },
        [this] { postConfigurationChange(); });
}

LinuxAudioInput::~LinuxAudioInput()
{
    // The server side goes first so nothing is queued to the capture thread after it ends.
    source.reset();
    captureThread.quit();
    captureThread.wait();
}

AudioFormat LinuxAudioInput::inputFormat()
{
    return source->defaultSourceFormat();
}

void LinuxAudioInput::installTap(std::size_t framesPerBuffer, const AudioFormat& format, Tap tap)
{
    std::scoped_lock guard(mutex);
    installedTap = TapSettings{framesPerBuffer, format, std::make_shared<const Tap>(std::move(tap))};
}

void LinuxAudioInput::removeTap()
{
    {
        std::scoped_lock guard(mutex);
        installedTap = {};
    }
    discardCapture();
}

std::expected<void, std::string> LinuxAudioInput::start()
{
    TapSettings settings;
    {
        std::scoped_lock guard(mutex);
        if (!installedTap.tap)
            return std::unexpected(std::string("No tap is installed on the input."));
        settings = installedTap;
        activeTap = settings;
        // Cleared under the same lock that sets activeTap, so samples left from an earlier capture
        // never join the new capture's first buffer.
        partialBuffer.clear();
    }
    auto opened = source->open(settings.format, settings.framesPerBuffer);
    // A failed open leaves nothing running, so the settings just copied into activeTap are cleared
    // again.
    if (!opened)
        discardCapture();
    return opened;
}

void LinuxAudioInput::stop()
{
    source->close();
    discardCapture();
}

void LinuxAudioInput::discardCapture()
{
    std::scoped_lock guard(mutex);
    activeTap = {};
    partialBuffer.clear();
    ++captureGeneration;
}

bool LinuxAudioInput::isRunning() const
{
    return source->isOpen();
}

void LinuxAudioInput::setConfigurationChangeHandler(std::function<void()> handler)
{
    std::scoped_lock guard(mutex);
    changeHandler = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

void LinuxAudioInput::collect(std::span<const float> samples)
{
    std::scoped_lock guard(mutex);
    if (!activeTap.tap)
        return;
    partialBuffer.insert(partialBuffer.end(), samples.begin(), samples.end());
    // Example: 1024 frames of 2 channels make 2048 samples; 5000 collected samples give two
    // buffers, and 904 stay for the next call.
    const std::size_t bufferSamples = activeTap.framesPerBuffer * static_cast<std::size_t>(activeTap.format.channelCount);
    // With zero frames or channels no buffer is ever handed on.
    if (bufferSamples == 0)
        return;
    std::size_t used = 0;
    for (; partialBuffer.size() - used >= bufferSamples; used += bufferSamples) {
        std::vector<float> buffer(partialBuffer.begin() + static_cast<std::ptrdiff_t>(used),
            partialBuffer.begin() + static_cast<std::ptrdiff_t>(used + bufferSamples));
        QMetaObject::invokeMethod(captureContext.get(),
            [this, generation = captureGeneration.load(), settings = activeTap, buffer = std::move(buffer)] {
                if (generation == captureGeneration.load())
                    (*settings.tap)(AudioBuffer{settings.format, buffer});
            },
            Qt::QueuedConnection);
    }
    // The whole buffers taken are erased in one step after the loop.
    partialBuffer.erase(partialBuffer.begin(), partialBuffer.begin() + static_cast<std::ptrdiff_t>(used));
}

void LinuxAudioInput::postConfigurationChange()
{
    // The handler is read when the call runs on the capture thread, so a handler replaced or
    // cleared in between is the one used, or none.
    QMetaObject::invokeMethod(captureContext.get(), [this] {
        std::shared_ptr<const std::function<void()>> handler;
        {
            std::scoped_lock guard(mutex);
            handler = changeHandler;
        }
        if (handler)
            (*handler)();
    }, Qt::QueuedConnection);
}

} // namespace platform
