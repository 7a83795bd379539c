#pragma once

#include "Voxtide/platform/AccessibilityTrust.h"

#include <atomic>

namespace platform {

// Trust as the test sets it; counts the requests that asked for the prompt.
class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted(bool prompt) override
    {
        if (prompt)
            ++promptRequests;
        return trusted;
    }
    bool probeKeyEventTap() override { return probeSucceeds; }

    std::atomic<bool> trusted = false;
    std::atomic<bool> probeSucceeds = true;
    std::atomic<int> promptRequests = 0;
};

} // namespace platform
