#pragma once

struct _XDisplay;

namespace platform {

// Keeps X protocol errors from ending the program (Xlib's default handler exits, and a key grab
// that another client holds fails with BadAccess). While a trap lives, the errors of its display
// are recorded for it to read; any other error is ignored.
//
// Threads: a trap is used on the thread that owns its display connection.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and answers the code of the
    // first error since the trap was made (0: none).
    int sync();

    // Puts the program's non-fatal handler in place of Xlib's (or any other library's).
    static void installHandler();

private:
    _XDisplay* display_;
};

} // namespace platform
