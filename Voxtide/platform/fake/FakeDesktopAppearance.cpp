/*
 * Holds a light or dark flag and signals only when setDark actually changes it.
 */
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"

namespace platform {

void FakeDesktopAppearance::setDark(bool isDark)
{
    if (isDark_ == isDark)
        return;
    isDark_ = isDark;
    emit changed();
}

} // namespace platform
