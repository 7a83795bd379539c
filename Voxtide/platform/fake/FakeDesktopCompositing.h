#pragma once

#include "Voxtide/platform/DesktopCompositing.h"

namespace platform {

// A desktop whose compositing manager the test starts and stops; starts with one running.
class FakeDesktopCompositing final : public DesktopCompositing {
    Q_OBJECT
public:
    bool isCompositing() const override { return isCompositing_; }

    // Starts or stops the compositing manager and tells the windows, as the desktop does.
    void setCompositing(bool isCompositing);

private:
    bool isCompositing_ = true;
};

} // namespace platform
