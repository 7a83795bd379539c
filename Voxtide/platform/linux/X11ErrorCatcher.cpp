#include "Voxtide/platform/linux/X11ErrorCatcher.h"

#include <X11/Xlib.h>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex catchersMutex;
std::map<Display*, bool> failedByDisplay;

int recordError(Display* display, XErrorEvent*)
{
    std::scoped_lock guard(catchersMutex);
    if (const auto catcher = failedByDisplay.find(display); catcher != failedByDisplay.end())
        catcher->second = true;
    return 0;
}

} // namespace

X11ErrorCatcher::X11ErrorCatcher(Display* display)
    : display_(display)
{
    installHandler();
    // Errors of earlier requests belong to no one.
    XSync(display_, False);
    std::scoped_lock guard(catchersMutex);
    failedByDisplay[display_] = false;
}

X11ErrorCatcher::~X11ErrorCatcher()
{
    XSync(display_, False);
    std::scoped_lock guard(catchersMutex);
    failedByDisplay.erase(display_);
}

bool X11ErrorCatcher::failed()
{
    XSync(display_, False);
    std::scoped_lock guard(catchersMutex);
    return failedByDisplay[display_];
}

void X11ErrorCatcher::installHandler()
{
    // Set again each time: a library that opened its own Xlib connection since may have put its
    // handler in place of ours.
    XSetErrorHandler(recordError);
}

} // namespace platform
