#pragma once

#include <optional>
#include <string>

namespace platform {

// The real platform on a Linux desktop (X11, AT-SPI, the sound server). The program's start-up
// installs it before anything uses a platform capability.
class LinuxPlatform {
public:
    // Why the desktop cannot be used (no X display), or none. Needs no Qt application, so the
    // program can ask before Qt starts.
    static std::optional<std::string> desktopProblem();

    // Settles how Qt talks to the X server; called before the Qt application exists. A setting
    // the user made in the environment stays as it is.
    static void prepareQt();

    // Installs every Linux capability, after the Qt application exists; answers the desktop's
    // problem instead when there is one, in which case nothing is installed. What prepareQt() put
    // in the environment for Qt leaves it here, before any other program is started.
    static std::optional<std::string> install();
};

} // namespace platform
