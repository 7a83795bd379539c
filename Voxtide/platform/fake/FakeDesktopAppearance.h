#pragma once

#include "Voxtide/platform/DesktopAppearance.h"

namespace platform {

// A desktop whose appearance the test chooses; starts light.
class FakeDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    bool isDark() const override { return isDark_; }

    // Switches the appearance and tells the views, as a desktop does when its scheme changes.
    void setDark(bool isDark);

private:
    bool isDark_ = false;
};

} // namespace platform
