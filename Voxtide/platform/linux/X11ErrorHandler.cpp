/*
 * Installs a process-wide Xlib error handler that drops every error.
 */
#include "Voxtide/platform/linux/X11ErrorHandler.h"

#include <X11/Xlib.h>

namespace platform {

void installNonFatalX11ErrorHandler()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

} // namespace platform
