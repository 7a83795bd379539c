#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Sees the desktop's Escape presses before the focused program does and lets the program keep
// (swallow) or pass on each of them. Only plain Escape presses (no Shift, Control, Option or
// Command; Caps Lock and Num Lock do not count) are ever offered, and only while intercepting is
// on: every other Escape goes straight to the focused program.
//
// Threads: every member is called on the GUI thread. The handler is called on the tap's own
// thread, which never waits for the GUI thread, so a busy GUI thread never holds up the keyboard:
// the handler must answer at once and not wait for anything.
class EscapeKeyTap {
public:
    struct KeyDown {
        std::uint16_t keyCode = 0; // platform::keycode
        std::uint64_t flags = 0;   // platform::modifierflag masks held at the press
    };
    // Answers true to swallow the press, false to let it reach the focused program.
    using Handler = std::function<bool(const KeyDown&)>;

    virtual ~EscapeKeyTap() = default;

    // Starts delivering presses to handler; answers false (and delivers nothing) when the desktop
    // refuses. Calling it again while installed keeps the first handler and answers true.
    virtual bool install(Handler handler) = 0;
    // Stops delivering and lets every Escape through; nothing happens when not installed.
    virtual void uninstall() = 0;
    // While on (and installed), plain Escape presses go to the handler first; only the press: the
    // release always reaches the focused program. Returns once the change is in force.
    virtual void setIntercepting(bool intercepting) = 0;
};

} // namespace platform
