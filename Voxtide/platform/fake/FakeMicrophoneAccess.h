#pragma once

#include "Voxtide/platform/MicrophoneAccess.h"

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A microphone permission that the test sets. Requests wait until the test answers them, as a
// prompt waits for the user.
class FakeMicrophoneAccess final : public MicrophoneAccess {
public:
    Status authorizationStatus() override { return status; }
    void requestAccess(std::function<void(bool granted)> completion) override
    {
        pending.push_back(std::move(completion));
    }

    // The user's answer to every open request: the status becomes answer, then the completions run.
    void answerRequests(Status answer)
    {
        status = answer;
        for (auto& completion : std::exchange(pending, {}))
            completion(answer == Status::authorized);
    }

    Status status = Status::notDetermined;
    std::vector<std::function<void(bool granted)>> pending;
};

} // namespace platform
