#pragma once

#include <functional>

namespace platform {

// Whether this program may record from the microphone, and the request for it.
//
// Threads: authorizationStatus() on any thread (it waits briefly for the answer); requestAccess()
// on any thread, its completion on a thread of the implementation's choosing.
class MicrophoneAccess {
public:
    // Numbered as the desktop's capture permission is: every other number means not determined.
    enum class Status { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

    virtual ~MicrophoneAccess() = default;

    virtual Status authorizationStatus() = 0;
    // Asks for access (a desktop that prompts shows its prompt) and reports whether it is granted.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

} // namespace platform
