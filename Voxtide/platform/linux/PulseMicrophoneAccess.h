#pragma once

#include "Voxtide/platform/MicrophoneAccess.h"

#include <memory>

namespace platform {

class PulseAudioSource;

// The microphone permission on a Linux desktop, where the sound server is the gatekeeper: granted
// when the server accepts this client and has a default source, denied when it refuses the client,
// restricted when it has no source to record. No desktop prompt exists: a request connects once
// and reports what it found.
//
// Threads: as MicrophoneAccess; the completion runs on a worker thread.
class PulseMicrophoneAccess final : public MicrophoneAccess {
public:
    PulseMicrophoneAccess();
    ~PulseMicrophoneAccess() override;

    Status authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;

    // The status one connection to the server finds.
    static Status statusOf(PulseAudioSource& server);

private:
    // Kept connected between checks, so a periodic check costs one round trip.
    std::unique_ptr<PulseAudioSource> server;
};

} // namespace platform
