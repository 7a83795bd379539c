#include "Voxtide/platform/linux/PulseMicrophoneAccess.h"

#include "Voxtide/platform/linux/PulseAudioSource.h"

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// A sound server answers within a few milliseconds; the settings and welcome views ask from the
// GUI thread, which must not wait long for a server that hangs.
constexpr std::chrono::milliseconds answerLimit {250};

std::unique_ptr<PulseAudioSource> makeServerConnection()
{
    return std::make_unique<PulseAudioSource>([](std::span<const float>) {}, [] {});
}

} // namespace

struct PulseMicrophoneAccess::Asking {
    std::mutex mutex;
    std::condition_variable answered;
    bool isAsking = false;
    Status last = Status::notDetermined;
    std::uint64_t answers = 0;
    // Kept connected between checks, so a periodic check costs one round trip; used only by the
    // one thread that asks at a time.
    std::unique_ptr<PulseAudioSource> server = makeServerConnection();
};

PulseMicrophoneAccess::PulseMicrophoneAccess()
    : asking_(std::make_shared<Asking>())
{
}

PulseMicrophoneAccess::~PulseMicrophoneAccess() = default;

std::optional<MicrophoneAccess::Status> PulseMicrophoneAccess::statusOf(PulseAudioSource& server)
{
    const auto format = server.probeDefaultSource();
    if (!format)
        return format.error() ? std::optional(Status::denied) : std::nullopt;
    return format->isValid() ? Status::authorized : Status::restricted;
}

MicrophoneAccess::Status PulseMicrophoneAccess::authorizationStatus()
{
    std::unique_lock lock(asking_->mutex);
    // Still asking for an earlier caller, which has waited its time already: the server hangs.
    if (asking_->isAsking)
        return asking_->last;
    asking_->isAsking = true;
    const std::uint64_t answer = asking_->answers + 1;
    std::thread([asking = asking_] {
        const std::optional<Status> status = statusOf(*asking->server);
        {
            std::scoped_lock guard(asking->mutex);
            asking->last = status.value_or(asking->last);
            asking->isAsking = false;
            ++asking->answers;
        }
        asking->answered.notify_all();
    }).detach();
    asking_->answered.wait_for(lock, answerLimit, [&] { return asking_->answers >= answer; });
    return asking_->last;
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
