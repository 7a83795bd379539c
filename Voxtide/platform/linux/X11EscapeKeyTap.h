#pragma once

#include "Voxtide/platform/EscapeKeyTap.h"

#include <memory>

struct _XDisplay;
union _XEvent;

namespace platform {

class X11EventConnection;

// Escape interception on X11: while intercepting, a passive grab of Escape with no modifier (and
// with Caps Lock and Num Lock, each alone and together) on the root window, so Escape with Shift,
// Control, Alt or Super, and every Escape while not intercepting, reaches the focused program. The
// grab freezes the keyboard at the press until the handler has decided: a kept press is dropped,
// a passed one is replayed to the focused window. It uses its own X connection, read on the GUI
// thread, so the grab never mixes with the connections that watch keys.
class X11EscapeKeyTap final : public EscapeKeyTap {
public:
    X11EscapeKeyTap();
    ~X11EscapeKeyTap() override;

    bool install(Handler handler) override;
    void uninstall() override;
    void setIntercepting(bool intercepting) override;

private:
    void updateGrab();
    void setGrabbed(bool grabbed);
    void readEvents();
    void handleKeyPress(const _XEvent& event);

    std::unique_ptr<X11EventConnection> connection_;
    _XDisplay* display_ = nullptr; // the connection's, while installed
    Handler handler_;
    unsigned int escapeKeyCode_ = 0;
    bool intercepting_ = false;
    bool grabbed_ = false;
};

} // namespace platform
