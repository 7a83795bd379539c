#pragma once

namespace platform {

// Replaces Xlib's default error handler, which ends the process, with one that ignores the error:
// a window that vanished between two requests is normal on a desktop, and each caller sees the
// failure in its request's own result. Any thread; installing it again changes nothing.
void installNonFatalX11ErrorHandler();

} // namespace platform
