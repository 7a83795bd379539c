#include "Voxtide/platform/linux/X11ErrorHandler.h"

#include <X11/Xlib.h>
#include <mutex>

namespace platform {

void installNonFatalX11ErrorHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); });
}

} // namespace platform
