#pragma once

#include <optional>
#include <string>

namespace platform {

// The real platform on a Linux desktop (X11, AT-SPI, the sound server). The program's start-up
// installs it before anything uses a platform capability.
class LinuxPlatform {
public:
    // Opens the desktop and installs every Linux capability; answers the reason when the desktop
    // cannot be used (no X display), in which case nothing is installed.
    static std::optional<std::string> install();
};

} // namespace platform
