/*
 * Opens a private Xlib connection, optionally wires its socket to a Qt notifier that calls a read
 * callback on the GUI thread, closes it on destruction, and finds which modifier bit Num Lock
 * sets.
 */
#include "Voxtide/platform/linux/X11EventConnection.h"

#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {

std::unique_ptr<X11EventConnection> X11EventConnection::open(std::function<void()> read)
{
    // Installed before the open, so errors on the new connection reach the non-fatal handler.
    XErrorTrap::installHandler();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<X11EventConnection> connection(new X11EventConnection(display));
    if (!read)
        return connection;
    connection->notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(connection->notifier_.get(), &QSocketNotifier::activated, connection->notifier_.get(), std::move(read));
    return connection;
}

X11EventConnection::X11EventConnection(Display* display)
    : display_(display)
{
}

X11EventConnection::~X11EventConnection()
{
    // The notifier goes first, so it never watches a closed socket.
    notifier_.reset();
    XCloseDisplay(display_);
}

unsigned int X11EventConnection::numLockMask() const
{
    const KeyCode numLock = XKeysymToKeycode(display_, XK_Num_Lock);
    // Mod2 is kept when Num Lock has no key code or the modifier map cannot be read.
    unsigned int mask = Mod2Mask;
    if (numLock == 0)
        return mask;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (map == nullptr)
        return mask;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace platform
