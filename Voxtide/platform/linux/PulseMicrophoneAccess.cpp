#include "Voxtide/platform/linux/PulseMicrophoneAccess.h"

#include "Voxtide/platform/linux/PulseAudioSource.h"

#include <QThreadPool>

namespace platform {
namespace {

std::unique_ptr<PulseAudioSource> makeServerConnection()
{
    return std::make_unique<PulseAudioSource>([](std::span<const float>) {}, [] {});
}

} // namespace

PulseMicrophoneAccess::PulseMicrophoneAccess()
    : server(makeServerConnection())
{
}

PulseMicrophoneAccess::~PulseMicrophoneAccess() = default;

MicrophoneAccess::Status PulseMicrophoneAccess::statusOf(PulseAudioSource& server)
{
    const auto format = server.probeDefaultSource();
    if (!format)
        return Status::denied;
    return format->isValid() ? Status::authorized : Status::restricted;
}

MicrophoneAccess::Status PulseMicrophoneAccess::authorizationStatus()
{
    return statusOf(*server);
}

void PulseMicrophoneAccess::requestAccess(std::function<void(bool granted)> completion)
{
    // A connection of its own, so the answer does not depend on this object outliving it.
    QThreadPool::globalInstance()->start([completion = std::move(completion)] {
        const auto connection = makeServerConnection();
        completion(statusOf(*connection) == Status::authorized);
    });
}

} // namespace platform
