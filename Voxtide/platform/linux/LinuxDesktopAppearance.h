#pragma once

#include "Voxtide/platform/DesktopAppearance.h"

namespace platform {

// The desktop's colour scheme as Qt's platform theme reports it.
class LinuxDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    LinuxDesktopAppearance();
    bool isDark() const override;
};

} // namespace platform
