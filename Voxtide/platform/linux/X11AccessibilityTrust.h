#pragma once

#include "Voxtide/platform/AccessibilityTrust.h"

namespace platform {

// Trust on X11: there is no permission to grant, so the program is trusted when the X server
// offers what watching and posting keys need (XTest and XInput 2); X11 has no prompt to show.
// The probe selects raw key events on the root window over a short-lived connection of its own.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted(bool prompt) override;
    bool probeKeyEventTap() override;
};

} // namespace platform
