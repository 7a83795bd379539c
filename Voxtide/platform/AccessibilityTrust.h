#pragma once

namespace platform {

// Whether the desktop lets this program watch and post keys in other applications, and whether a
// key watch can really be set up right now.
//
// Threads: any thread; the members keep no state between calls.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    // Whether the program is allowed to read other applications and post keys to them. With
    // prompt, a desktop that asks the user for that permission shows its request when the answer
    // is no.
    virtual bool isProcessTrusted(bool prompt) = 0;
    // Sets up a key-down watch of the whole desktop and removes it at once; answers whether the
    // desktop accepted it.
    virtual bool probeKeyEventTap() = 0;
};

} // namespace platform
