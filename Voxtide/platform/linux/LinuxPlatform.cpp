#include "Voxtide/platform/linux/LinuxPlatform.h"

#include "Voxtide/platform/AudioInput.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/LinuxAudioInput.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <format>

namespace platform {

std::optional<std::string> LinuxPlatform::install()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "Voxtide needs an X11 desktop, and no display is set (DISPLAY is empty).";
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return std::format("Cannot open the X display \"{}\".", name);
    XCloseDisplay(display);
    Service<AudioInput>::install(std::make_unique<LinuxAudioInput>());
    return std::nullopt;
}

} // namespace platform
