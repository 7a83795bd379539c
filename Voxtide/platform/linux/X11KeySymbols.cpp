/*
 * Maps the program's key codes to X key symbols for the few keys it posts or grabs; every other
 * code gives NoSymbol.
 */
#include "Voxtide/platform/linux/X11KeySymbols.h"

#include "Voxtide/platform/KeyEventPoster.h"
#include "Voxtide/platform/ModifierFlags.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace platform {

unsigned long X11KeySymbols::of(std::uint16_t keyCode)
{
    switch (keyCode) {
    case keycode::r:
        return XK_r;
    case keycode::comma:
        return XK_comma;
    case KeyEvent::keyCodeV:
        return XK_v;
    case KeyEvent::keyCodeInsert:
        return XK_Insert;
    default:
        return NoSymbol;
    }
}

} // namespace platform
