#include "Voxtide/platform/linux/LinuxPlatform.h"

#include "Voxtide/platform/AudioInput.h"
#include "Voxtide/platform/MicrophoneAccess.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/LinuxAudioInput.h"
#include "Voxtide/platform/linux/AtspiFocusedElement.h"
#include "Voxtide/platform/linux/CueSounds.h"
#include "Voxtide/platform/linux/DesktopUrlOpener.h"
#include "Voxtide/platform/linux/LinuxDesktopAppearance.h"
#include "Voxtide/platform/linux/LinuxFrontApplication.h"
#include "Voxtide/platform/linux/LinuxKeyEventPoster.h"
#include "Voxtide/platform/linux/LinuxPasteboard.h"
#include "Voxtide/platform/linux/PortalMotionPreference.h"
#include "Voxtide/platform/linux/PulseMicrophoneAccess.h"
#include "Voxtide/platform/linux/ProcessToolRunner.h"
#include "Voxtide/platform/linux/X11DesktopCompositing.h"
#include "Voxtide/platform/linux/X11AccessibilityTrust.h"
#include "Voxtide/platform/linux/X11EscapeKeyTap.h"
#include "Voxtide/platform/linux/X11GlobalHotKeys.h"
#include "Voxtide/platform/linux/X11ModifierFlagsMonitor.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <format>
#include <memory>
#include <utility>

namespace platform {

std::optional<std::string> LinuxPlatform::desktopProblem()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "Voxtide needs an X11 desktop, and no display is set (DISPLAY is empty).";
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return std::format("Cannot open the X display \"{}\".", name);
    XCloseDisplay(display);
    return std::nullopt;
}

namespace {

constexpr char noSharedMemoryVariable[] = "QT_XCB_NO_MITSHM";
// Set by prepareQt() for this program's Qt only, not by the user.
bool hasSetNoSharedMemory = false;

} // namespace

void LinuxPlatform::prepareQt()
{
    // The listening pill sends a small frame at the display's rate. Through X's shared memory
    // every frame costs Qt a segment hand-over and a wait for the server, which measured at nearly
    // twice the processor time of sending the few pixels over the connection.
    if (!qEnvironmentVariableIsSet(noSharedMemoryVariable)) {
        qputenv(noSharedMemoryVariable, "1");
        hasSetNoSharedMemory = true;
    }
}

std::optional<std::string> LinuxPlatform::install()
{
    if (auto problem = desktopProblem())
        return problem;
    // Qt has read it as it connected to the X server; the programs this one starts (the sound
    // settings, a browser) get the user's environment.
    if (std::exchange(hasSetNoSharedMemory, false))
        qunsetenv(noSharedMemoryVariable);
    Service<DesktopAppearance>::install(std::make_unique<LinuxDesktopAppearance>());
    Service<DesktopCompositing>::install(std::make_unique<X11DesktopCompositing>());
    Service<FrontApplication>::install(std::make_unique<LinuxFrontApplication>());
    Service<Pasteboard>::install(std::make_unique<LinuxPasteboard<Pasteboard>>(QClipboard::Clipboard));
    Service<PrimarySelection>::install(std::make_unique<LinuxPasteboard<PrimarySelection>>(QClipboard::Selection));
    Service<KeyEventPoster>::install(std::make_unique<LinuxKeyEventPoster>());
    Service<EscapeKeyTap>::install(std::make_unique<X11EscapeKeyTap>());
    Service<MotionPreference>::install(std::make_unique<PortalMotionPreference>());
    Service<AudioInput>::install(std::make_unique<LinuxAudioInput>());
    Service<AccessibilityTrust>::install(std::make_unique<X11AccessibilityTrust>());
    Service<FocusedElement>::install(std::make_unique<AtspiFocusedElement>());
    Service<GlobalHotKeys>::install(std::make_unique<X11GlobalHotKeys>());
    Service<ModifierFlagsMonitor>::install(std::make_unique<X11ModifierFlagsMonitor>());
    Service<ToolRunner>::install(std::make_unique<ProcessToolRunner>());
    Service<UrlOpener>::install(std::make_unique<DesktopUrlOpener>());
    Service<NamedSounds>::install(std::make_unique<CueSounds>());
    Service<MicrophoneAccess>::install(std::make_unique<PulseMicrophoneAccess>());
    return std::nullopt;
}

} // namespace platform
