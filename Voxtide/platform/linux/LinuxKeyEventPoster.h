#pragma once

#include "Voxtide/platform/KeyEventPoster.h"

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Synthetic keys through the X server's XTest extension. The command flag is the Control key, the
// shift flag the Shift key. A shortcut is posted only once no modifier key is down, since a
// modifier the user still holds (often the trigger key) would turn it into another shortcut: held
// modifiers get a short time to come up and are then released synthetically. Keys that go to this
// program's own window are known to have arrived by a mark sent after them, which the server
// delivers to this program's Qt connection behind them.
class LinuxKeyEventPoster final : public KeyEventPoster, private QAbstractNativeEventFilter {
public:
    LinuxKeyEventPoster();
    ~LinuxKeyEventPoster() override;

    bool post(const KeyEvent& event) override;
    void whenReceivedHere(std::function<void()> onReceived) override;

private:
    struct Connection;
    struct PressedModifier {
        std::uint64_t flag;
        unsigned keyCode;
    };

    void releaseHeldModifiers();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void setWaiting(std::function<void()> onReceived);

    std::unique_ptr<Connection> connection_;
    std::vector<PressedModifier> pressedModifiers_; // held down by this poster, in press order
    std::function<void()> onReceived_;
    long lastMark_ = 0; // the mark sent after the keys last posted to this program
};

} // namespace platform
