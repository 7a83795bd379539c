#pragma once

#include "Voxtide/platform/AccessibilityTrust.h"

#include <memory>
#include <mutex>

struct _XDisplay;

namespace platform {

// Trust on X11: there is no permission to grant, so the program is trusted when the X server
// offers what watching and posting keys need (XTest and XInput 2); X11 has no prompt to show.
// The probe selects raw key events on the root window and takes the selection back. Both ask over
// one display connection of this object's own, opened on first use and used under a lock, so a
// check costs a few round trips and no new connection.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    X11AccessibilityTrust();
    ~X11AccessibilityTrust() override;

    bool isProcessTrusted(bool prompt) override;
    bool probeKeyEventTap() override;

private:
    struct Connection;

    // The open connection, none when the display cannot be reached; the lock must be held.
    _XDisplay* display();

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace platform
