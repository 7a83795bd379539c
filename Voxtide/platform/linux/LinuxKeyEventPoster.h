#pragma once

#include "Voxtide/platform/KeyEventPoster.h"

#include <memory>
#include <vector>

namespace platform {

// Synthetic keys through the X server's XTest extension. The command flag is the Control key, the
// shift flag the Shift key. A shortcut is posted only once no modifier key is down, since a
// modifier the user still holds (often the trigger key) would turn it into another shortcut: held
// modifiers get a short time to come up and are then released synthetically.
class LinuxKeyEventPoster final : public KeyEventPoster {
public:
    LinuxKeyEventPoster();
    ~LinuxKeyEventPoster() override;

    bool post(const KeyEvent& event) override;

private:
    struct Connection;
    struct PressedModifier {
        std::uint64_t flag;
        unsigned keyCode;
    };

    void releaseHeldModifiers();

    std::unique_ptr<Connection> connection_;
    std::vector<PressedModifier> pressedModifiers_; // held down by this poster, in press order
};

} // namespace platform
