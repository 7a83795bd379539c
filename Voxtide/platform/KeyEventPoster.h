#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// One synthetic keyboard event in the desktop-neutral terms the engine speaks: a virtual key code
// of the ANSI layout (9 is V, 114 the Help key, which sits where PC keyboards have Insert) and
// modifier flags.
struct KeyEvent {
    static constexpr std::uint16_t keyCodeV = 9;
    static constexpr std::uint16_t keyCodeInsert = 114;
    static constexpr std::uint64_t shiftMask = 0x20000;
    static constexpr std::uint64_t commandMask = 0x100000; // the paste shortcut's modifier (Control on Linux)

    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    bool isKeyDown = false;

    bool operator==(const KeyEvent&) const = default;
};

// Posts synthetic key events to the whole session, as if typed, to whatever window has the focus.
//
// Threads: GUI thread only.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster() = default;

    // A key-down holds its flags' modifiers down with the key until the matching key-up, whose
    // flags are the modifiers left down. Answers false when the event cannot be made (unknown key
    // code); nothing is posted then.
    virtual bool post(const KeyEvent& event) = 0;
    // When the events posted so far went to a window of this program's own (it has the keyboard
    // focus), calls onReceived once this program has taken them in; never when they went to
    // another program. A later call, or one with an empty function, ends the wait.
    virtual void whenReceivedHere(std::function<void()> onReceived) = 0;
};

} // namespace platform
