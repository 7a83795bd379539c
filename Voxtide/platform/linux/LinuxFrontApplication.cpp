/*
 * Reads the active window from the X11 root window and answers questions about it: its GTK
 * application id or WM_CLASS class, and its process id. askActiveWindow opens one display
 * connection on first use, uses it under the mutex, finds the window through _NET_ACTIVE_WINDOW
 * and hands it to the question function. Any missing atom, property, window or display gives no
 * answer. The error trap's handler is installed when this is made, before any request.
 */
#include "Voxtide/platform/linux/LinuxFrontApplication.h"

#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {
namespace {

// Identifiers are short; a property longer than this (in 32-bit units) is cut there.
constexpr long maxPropertyLength = 1024;

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

// The bytes of property on window when it has the given type and format; none otherwise (missing,
// other type, or the window is gone).
std::optional<std::pair<XData, unsigned long>> readProperty(Display* display, Window window, Atom property,
    Atom type, int format)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, maxPropertyLength, False, type,
        &actualType, &actualFormat, &count, &remaining, &data);
    // Owned before the status check, so whatever Xlib returned is freed on every path, including a
    // type or format mismatch.
    XData owned(data);
    // A property of another type or format, or an empty one, counts as missing.
    if (status != Success || actualType != type || actualFormat != format || count == 0)
        return std::nullopt;
    return std::pair {std::move(owned), count};
}

std::optional<Window> activeWindow(Display* display)
{
    // With True, XInternAtom returns None instead of creating the atom, so a window manager that
    // never set it gives no answer.
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return std::nullopt;
    const auto value = readProperty(display, DefaultRootWindow(display), property, XA_WINDOW, 32);
    if (!value)
        return std::nullopt;
    // Xlib hands 32-bit items over as longs.
    const Window window = *reinterpret_cast<const unsigned long*>(value->first.get());
    if (window == None)
        return std::nullopt;
    return window;
}

std::optional<std::string> gtkApplicationId(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_GTK_APPLICATION_ID", True);
    if (property == None)
        return std::nullopt;
    const auto value = readProperty(display, window, property, XInternAtom(display, "UTF8_STRING", False), 8);
    if (!value)
        return std::nullopt;
    // count is the number of 8-bit items, so the string is copied out with its exact length before
    // XData frees the bytes.
    return std::string(reinterpret_cast<const char*>(value->first.get()), value->second);
}

std::optional<std::string> windowClass(Display* display, Window window)
{
    XClassHint hint {};
    if (XGetClassHint(display, window, &hint) == 0)
        return std::nullopt;
    // Both strings go to XFree on return, even though only the class is kept.
    XData name(reinterpret_cast<unsigned char*>(hint.res_name));
    XData className(reinterpret_cast<unsigned char*>(hint.res_class));
    if (hint.res_class == nullptr || *hint.res_class == '\0')
        return std::nullopt;
    return std::string(hint.res_class);
}

std::optional<std::int64_t> windowProcessId(Display* display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return std::nullopt;
    const auto value = readProperty(display, window, property, XA_CARDINAL, 32);
    if (!value)
        return std::nullopt;
    return static_cast<std::int64_t>(*reinterpret_cast<const unsigned long*>(value->first.get()));
}

} // namespace

struct LinuxFrontApplication::Connection {
    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<Display, Closer> display;
};

LinuxFrontApplication::LinuxFrontApplication()
{
    XErrorTrap::installHandler();
}

LinuxFrontApplication::~LinuxFrontApplication() = default;

template <class Answer>
std::optional<Answer> LinuxFrontApplication::askActiveWindow(std::optional<Answer> (*question)(Display*, Window))
{
    std::scoped_lock guard(mutex_);
    // When opening fails, connection_ stays empty and the next call tries again.
    if (!connection_) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return std::nullopt;
        connection_ = std::make_unique<Connection>(Connection {std::unique_ptr<Display, Connection::Closer>(display)});
    }
    Display* display = connection_->display.get();
    // The active window is read afresh on every call, so the answer follows the focus.
    const std::optional<Window> window = activeWindow(display);
    if (!window)
        return std::nullopt;
    return question(display, *window);
}

std::optional<std::string> LinuxFrontApplication::bundleIdentifier()
{
    return askActiveWindow<std::string>([](Display* display, Window window) {
        // The GTK application id wins; a window without one falls back to its WM_CLASS class.
        if (std::optional<std::string> identifier = gtkApplicationId(display, window))
            return identifier;
        return windowClass(display, window);
    });
}

std::optional<std::int64_t> LinuxFrontApplication::processId()
{
    return askActiveWindow<std::int64_t>(windowProcessId);
}

} // namespace platform
