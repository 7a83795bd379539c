#include "Voxtide/platform/linux/X11EscapeKeyTap.h"

#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/linux/X11EventConnection.h"
#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>

namespace platform {
namespace {

std::uint64_t flagsOf(unsigned int state)
{
    std::uint64_t flags = 0;
    if (state & LockMask)
        flags |= modifierflag::capsLock;
    if (state & ShiftMask)
        flags |= modifierflag::shift;
    if (state & ControlMask)
        flags |= modifierflag::control;
    if (state & Mod1Mask)
        flags |= modifierflag::option;
    if (state & Mod4Mask)
        flags |= modifierflag::command;
    return flags;
}

} // namespace

X11EscapeKeyTap::X11EscapeKeyTap() = default;

X11EscapeKeyTap::~X11EscapeKeyTap()
{
    uninstall();
}

bool X11EscapeKeyTap::install(Handler handler)
{
    handler_ = std::move(handler);
    if (display_ != nullptr)
        return true;
    connection_ = X11EventConnection::open([this] { readEvents(); });
    if (!connection_)
        return false;
    display_ = connection_->display();
    escapeKeyCode_ = XKeysymToKeycode(display_, XK_Escape);
    updateGrab();
    return true;
}

void X11EscapeKeyTap::uninstall()
{
    if (display_ == nullptr)
        return;
    setGrabbed(false);
    display_ = nullptr;
    connection_.reset();
}

void X11EscapeKeyTap::setIntercepting(bool intercepting)
{
    intercepting_ = intercepting;
    updateGrab();
}

void X11EscapeKeyTap::updateGrab()
{
    if (display_ == nullptr)
        return;
    setGrabbed(intercepting_);
    // Syncing may have queued events that the socket will not announce again.
    readEvents();
}

void X11EscapeKeyTap::setGrabbed(bool grabbed)
{
    if (grabbed == grabbed_ || escapeKeyCode_ == 0)
        return;
    const unsigned int numLock = connection_->numLockMask();
    const std::array<unsigned int, 4> variants { 0u, LockMask, numLock, LockMask | numLock };
    const Window root = DefaultRootWindow(display_);
    XErrorTrap trap(display_);
    for (const unsigned int modifiers : variants) {
        if (grabbed)
            XGrabKey(display_, static_cast<int>(escapeKeyCode_), modifiers, root, False, GrabModeAsync, GrabModeSync);
        else
            XUngrabKey(display_, static_cast<int>(escapeKeyCode_), modifiers, root);
    }
    if (grabbed && trap.sync() != 0) {
        // Another program holds Escape: take back the variants that did succeed, and let Escape pass.
        for (const unsigned int modifiers : variants)
            XUngrabKey(display_, static_cast<int>(escapeKeyCode_), modifiers, root);
        trap.sync();
        Console::printLine("Warning: Escape is taken by another program, so it cannot cancel a dictation.");
        grabbed_ = false;
        return;
    }
    grabbed_ = grabbed;
}

void X11EscapeKeyTap::readEvents()
{
    if (display_ == nullptr)
        return;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == KeyPress && event.xkey.keycode == escapeKeyCode_)
            handleKeyPress(event);
    }
}

void X11EscapeKeyTap::handleKeyPress(const XEvent& event)
{
    const KeyDown press { keycode::escape, flagsOf(event.xkey.state) };
    const bool swallow = handler_ && handler_(press);
    // The grab froze the keyboard at this press: drop it, or hand it to the focused window as if
    // nothing had grabbed it.
    XAllowEvents(display_, swallow ? AsyncKeyboard : ReplayKeyboard, event.xkey.time);
    XFlush(display_);
}

} // namespace platform
