#pragma once

#include <chrono>

struct _XDisplay;

namespace testsupport {

// Whether the session's window manager is at work. A window manager names itself on the root
// window before its start-up is over, and openbox reads the requests that come in before its
// start-up ends without handling them until the next one arrives: a program mapped then stays
// unmapped. A request it has to answer, sent again until it does, wakes it and shows that it
// handles requests.
class WindowManagerCheck {
public:
    WindowManagerCheck();
    ~WindowManagerCheck();
    WindowManagerCheck(const WindowManagerCheck&) = delete;
    WindowManagerCheck& operator=(const WindowManagerCheck&) = delete;

    // False when the X server could not be reached; isAnswering() is then never true.
    bool isOpen() const { return display_ != nullptr; }
    // To be polled: once the window manager has named itself, asks it for the frame extents of a
    // window of this object's that is never mapped, again every little while; true once it has
    // set them.
    bool isAnswering();

private:
    bool rootHas(const char* property);
    bool windowHas(const char* property);

    _XDisplay* display_;
    unsigned long window_ = 0;
    std::chrono::steady_clock::time_point nextRequest_;
};

} // namespace testsupport
