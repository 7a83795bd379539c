#pragma once

#include "Voxtide/platform/MicrophoneAccess.h"

#include <memory>
#include <optional>

namespace platform {

class PulseAudioSource;

// The microphone permission on a Linux desktop, where the sound server is the gatekeeper: granted
// when the server accepts this client and has a default source, denied when it refuses the client,
// restricted when it has no source to record. No desktop prompt exists: a request connects once
// and reports what it found. The status is asked on a thread of its own and waited for a short
// time only: a server that has not answered by then leaves the last status it gave (not
// determined before its first answer), and is not waited for again until it has answered.
//
// Threads: as MicrophoneAccess; the completion runs on a worker thread.
class PulseMicrophoneAccess final : public MicrophoneAccess {
public:
    PulseMicrophoneAccess();
    ~PulseMicrophoneAccess() override;

    Status authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;

    // The status one connection to the server finds; none when the server does not answer.
    static std::optional<Status> statusOf(PulseAudioSource& server);

private:
    struct Asking;

    // Shared with the thread that asks, which may outlive this object while the server is silent.
    std::shared_ptr<Asking> asking_;
};

} // namespace platform
