#pragma once

namespace platform {

// The desktop's accessibility wish for less motion on screen.
//
// Threads: GUI thread only.
class MotionPreference {
public:
    virtual ~MotionPreference() = default;

    // True when the user asked the desktop to reduce motion; false when the desktop has no such
    // setting or did not answer.
    virtual bool prefersReducedMotion() = 0;
};

} // namespace platform
