#include "Voxtide/platform/linux/X11AccessibilityTrust.h"

#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <array>
#include <memory>

namespace platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

DisplayConnection openDisplay()
{
    XErrorTrap::installHandler();
    return DisplayConnection(XOpenDisplay(nullptr));
}

bool offersXInput2(Display* display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XI_2_Major;
    int minor = XI_2_Minor;
    return XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        && XIQueryVersion(display, &major, &minor) == Success;
}

} // namespace

bool X11AccessibilityTrust::isProcessTrusted(bool)
{
    const DisplayConnection display = openDisplay();
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display.get(), &event, &error, &major, &minor) && offersXInput2(display.get());
}

bool X11AccessibilityTrust::probeKeyEventTap()
{
    const DisplayConnection display = openDisplay();
    if (!display || !offersXInput2(display.get()))
        return false;
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits {};
    XISetMask(bits.data(), XI_RawKeyPress);
    XIEventMask mask { XIAllMasterDevices, static_cast<int>(bits.size()), bits.data() };
    XErrorTrap trap(display.get());
    XISelectEvents(display.get(), DefaultRootWindow(display.get()), &mask, 1);
    // Closing the connection removes the selection again.
    return trap.sync() == 0;
}

} // namespace platform
