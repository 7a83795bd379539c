/*
 * Tells whether the window manager handles requests, through a connection of this object's own and
 * a small window it never maps. The caller polls isAnswering(): each call first checks whether the
 * frame extents have already been set on the window. Until they are, it sends at most one request
 * per interval, and only once the root window names a window manager. The timestamp of that last
 * request is the only state kept between calls. The destructor frees the window and the connection
 * only when the connection was opened.
 */
#include "tests/support/WindowManagerCheck.h"

#include <X11/Xlib.h>

namespace testsupport {
namespace {

// Often enough not to hold up a test, seldom enough not to flood the window manager.
constexpr std::chrono::milliseconds requestInterval {100};

// Reads at most four 32-bit items of the property. A type of None means the window lacks it,
// whatever its contents. The reply buffer is freed even when it is not used.
bool hasProperty(Display* display, Window window, const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data)
            == Success
        && type != None;
    if (data != nullptr)
        XFree(data);
    return found;
}

} // namespace

WindowManagerCheck::WindowManagerCheck()
    : display_(XOpenDisplay(nullptr))
{
    // Without a connection, window_ stays 0 and every other method returns early or is never
    // reached.
    if (display_ != nullptr)
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
}

WindowManagerCheck::~WindowManagerCheck()
{
    if (display_ == nullptr)
        return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool WindowManagerCheck::isAnswering()
{
    if (display_ == nullptr)
        return false;
    // Any set frame extents show that a request was handled: the window is known only to this
    // object.
    if (windowHas("_NET_FRAME_EXTENTS"))
        return true;
    // The window manager takes requests sent to the root window once it has named itself.
    const auto now = std::chrono::steady_clock::now();
    // nextRequest_ starts at the clock's epoch, so the first call after the window manager names
    // itself sends a request at once.
    if (now < nextRequest_ || !rootHas("_NET_SUPPORTING_WM_CHECK"))
        return false;
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window_;
    request.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // Following the window manager specification, the request goes to the root window with the
    // substructure masks. It carries no data, only the window and the message type.
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display_);
    nextRequest_ = now + requestInterval;
    return false;
}

bool WindowManagerCheck::rootHas(const char* property)
{
    return hasProperty(display_, DefaultRootWindow(display_), property);
}

bool WindowManagerCheck::windowHas(const char* property)
{
    return hasProperty(display_, window_, property);
}

} // namespace testsupport
