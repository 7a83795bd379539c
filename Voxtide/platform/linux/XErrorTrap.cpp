#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex trapsMutex;
std::map<Display*, int> firstErrorByDisplay;

int recordError(Display* display, XErrorEvent* error)
{
    std::scoped_lock guard(trapsMutex);
    const auto trap = firstErrorByDisplay.find(display);
    if (trap != firstErrorByDisplay.end() && trap->second == 0)
        trap->second = error->error_code;
    return 0;
}

} // namespace

XErrorTrap::XErrorTrap(Display* display)
    : display_(display)
{
    installHandler();
    // Errors of requests sent before the trap belong to no one.
    XSync(display_, False);
    std::scoped_lock guard(trapsMutex);
    firstErrorByDisplay[display_] = 0;
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    std::scoped_lock guard(trapsMutex);
    firstErrorByDisplay.erase(display_);
}

int XErrorTrap::sync()
{
    XSync(display_, False);
    std::scoped_lock guard(trapsMutex);
    return firstErrorByDisplay[display_];
}

void XErrorTrap::installHandler()
{
    // Set again for every trap: a library that opened its own Xlib connection since may have put
    // its handler in place of ours.
    XSetErrorHandler(recordError);
}

} // namespace platform
