#pragma once

struct _XDisplay;

namespace platform {

// Keeps X protocol errors from ending the program (Xlib's default handler exits, and a key grab
// that another client holds fails with BadAccess) and tells a caller whether its own requests
// failed: while a catcher lives, the first error of its display is kept for it.
//
// Threads: a catcher is used on the thread that owns its display connection.
class X11ErrorCatcher {
public:
    explicit X11ErrorCatcher(_XDisplay* display);
    ~X11ErrorCatcher();
    X11ErrorCatcher(const X11ErrorCatcher&) = delete;
    X11ErrorCatcher& operator=(const X11ErrorCatcher&) = delete;

    // Waits until the server has handled every request sent so far; answers whether one failed.
    bool failed();

    // Puts the program's non-fatal handler in place of Xlib's (or of another library's).
    static void installHandler();

private:
    _XDisplay* display_;
};

} // namespace platform
