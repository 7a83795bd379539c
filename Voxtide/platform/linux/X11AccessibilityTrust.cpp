/*
 * Answers trust questions over one lazily opened Xlib display guarded by mutex_: the trust check
 * asks for the XTest and XInput 2 extensions, and the probe selects raw key presses on the root
 * window, then clears the selection and discards what was queued meanwhile.
 */
#include "Voxtide/platform/linux/X11AccessibilityTrust.h"

#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <array>

namespace platform {
namespace {

bool offersXInput2(Display* display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    // Asks for XInput 2.0; XQueryExtension runs first, so the version request goes only to a
    // server that has the extension.
    int major = XI_2_Major;
    int minor = XI_2_Minor;
    return XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        && XIQueryVersion(display, &major, &minor) == Success;
}

// Selects the raw key events given by bits on the root window; answers whether the server took it.
bool selectRawKeys(Display* display, std::array<unsigned char, XIMaskLen(XI_LASTEVENT)>& bits)
{
    // One mask for all master devices, its length the full event-mask array.
    XIEventMask mask { XIAllMasterDevices, static_cast<int>(bits.size()), bits.data() };
    XErrorTrap trap(display);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    return trap.sync() == 0;
}

} // namespace

struct X11AccessibilityTrust::Connection {
    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<Display, Closer> display;
};

X11AccessibilityTrust::X11AccessibilityTrust()
{
    XErrorTrap::installHandler();
}

X11AccessibilityTrust::~X11AccessibilityTrust() = default;

Display* X11AccessibilityTrust::display()
{
    // A failed XOpenDisplay leaves connection_ empty, so the next call tries again.
    if (!connection_) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return nullptr;
        connection_ = std::make_unique<Connection>(Connection {std::unique_ptr<Display, Connection::Closer>(display)});
    }
    return connection_->display.get();
}

// The prompt flag is ignored: X11 has nothing to ask.
bool X11AccessibilityTrust::isProcessTrusted(bool)
{
    std::scoped_lock guard(mutex_);
    Display* connection = display();
    if (connection == nullptr)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(connection, &event, &error, &major, &minor) && offersXInput2(connection);
}

bool X11AccessibilityTrust::probeKeyEventTap()
{
    std::scoped_lock guard(mutex_);
    Display* connection = display();
    if (connection == nullptr || !offersXInput2(connection))
        return false;
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits {};
    XISetMask(bits.data(), XI_RawKeyPress);
    const bool accepted = selectRawKeys(connection, bits);
    // An empty mask takes the selection back; the connection stays open for the next check, without
    // the key events that came in between.
    bits.fill(0);
    selectRawKeys(connection, bits);
    // Discards events queued meanwhile, so raw key presses from the probe do not linger on the
    // connection.
    XSync(connection, True);
    return accepted;
}

} // namespace platform
