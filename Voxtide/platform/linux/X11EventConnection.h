#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

struct _XDisplay;

namespace platform {

// A connection of one's own to the X server: each watcher or grabber of keys keeps its own, since
// what one connection grabs another still sees. X errors on it never end the program.
class X11EventConnection {
public:
    // Connects to the default display, and calls read on the GUI thread whenever the server has
    // sent something (with no read, the owner reads the connection on a thread of its own); none
    // when the display cannot be reached.
    static std::unique_ptr<X11EventConnection> open(std::function<void()> read = {});
    ~X11EventConnection();
    X11EventConnection(const X11EventConnection&) = delete;
    X11EventConnection& operator=(const X11EventConnection&) = delete;

    _XDisplay* display() const { return display_; }
    // The modifier mask that Num Lock sets on this display.
    unsigned int numLockMask() const;

private:
    explicit X11EventConnection(_XDisplay* display);

    _XDisplay* display_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform
