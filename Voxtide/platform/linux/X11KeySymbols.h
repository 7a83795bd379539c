#pragma once

#include <cstdint>

namespace platform {

// The X key symbol of each key the program posts or registers, by the key code the program's logic
// uses (platform::keycode, KeyEvent).
struct X11KeySymbols {
    X11KeySymbols() = delete;

    // The KeySym; NoSymbol (0) for a key the program has no use for.
    static unsigned long of(std::uint16_t keyCode);
};

} // namespace platform
