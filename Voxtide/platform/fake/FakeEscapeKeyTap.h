#pragma once

#include "Voxtide/platform/EscapeKeyTap.h"

#include <optional>

namespace platform {

// An Escape tap that tests drive: press() plays a key-down through it as the X11 grab would.
class FakeEscapeKeyTap final : public EscapeKeyTap {
public:
    bool install(Handler handler) override;
    void uninstall() override;
    void setIntercepting(bool intercepting) override;

    // Plays one Escape press: answers whether the handler swallowed it, or none when the press was
    // never offered to the handler (not installed, not intercepting, or a modifier held) and went
    // straight to the focused program.
    std::optional<bool> press(const KeyDown& keyDown);

    bool isInstalled() const { return installed_; }
    bool isIntercepting() const { return intercepting_; }
    int installCount() const { return installCount_; }

    // When true, install() fails as a desktop that refuses would.
    bool refusesInstall = false;

private:
    Handler handler_;
    bool installed_ = false;
    bool intercepting_ = false;
    int installCount_ = 0;
};

} // namespace platform
