#include "Voxtide/toolkit/VoxtideColor.h"

#include "Voxtide/platform/DesktopAppearance.h"
#include "Voxtide/platform/PlatformService.h"

QColor VoxtideColor::resolved() const
{
    // Picks the dark or the light colour by asking the desktop appearance service at every call.
    return resolved(platform::Service<platform::DesktopAppearance>::get().isDark());
}
