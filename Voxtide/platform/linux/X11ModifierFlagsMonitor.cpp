/*
 * Tracks modifier keys from XInput2 raw key events on a connection opened at the first addMonitor
 * and closed when the last monitor goes. Each raw press or release is translated to a modifier
 * key, the set of held keys updated, and the union of their flags sent with that key's code to the
 * monitors whose scope matches the current focus. Auto-repeats and keys that are not modifiers
 * change nothing.
 */
#include "Voxtide/platform/linux/X11ModifierFlagsMonitor.h"

#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/linux/X11EventConnection.h"
#include "Voxtide/platform/linux/XErrorTrap.h"

#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <array>
#include <vector>

namespace platform {
namespace {

// XF86XK_Fn: the header's definition goes through a macro that it removes again at its end.
constexpr KeySym fnKeysym = 0x100811D0;

// One modifier key: its level-0 keysym, the program's key code for it and the flag it adds while
// held.
struct KeysymKey {
    KeySym keysym;
    std::uint16_t keyCode;
    std::uint64_t flag;
};

// Searched in order by translate; left and right keys share a flag but keep their own key code.
constexpr std::array modifierKeys {
    KeysymKey { XK_Alt_R, keycode::rightOption, modifierflag::option },
    KeysymKey { XK_Alt_L, keycode::option, modifierflag::option },
    KeysymKey { XK_Super_R, keycode::rightCommand, modifierflag::command },
    KeysymKey { XK_Super_L, keycode::command, modifierflag::command },
    KeysymKey { fnKeysym, keycode::function, modifierflag::function },
    KeysymKey { XK_Shift_L, keycode::shift, modifierflag::shift },
    KeysymKey { XK_Shift_R, keycode::rightShift, modifierflag::shift },
    KeysymKey { XK_Control_L, keycode::control, modifierflag::control },
    KeysymKey { XK_Control_R, keycode::rightControl, modifierflag::control },
};

// The key right of the space bar: Alt_R on some layouts, ISO_Level3_Shift (AltGr) on many others;
// either way it is the right Option key.
constexpr unsigned int rightAltKeyCode = 108;

} // namespace

X11ModifierFlagsMonitor::X11ModifierFlagsMonitor() = default;

X11ModifierFlagsMonitor::~X11ModifierFlagsMonitor()
{
    close();
}

std::optional<ModifierFlagsMonitor::Token> X11ModifierFlagsMonitor::addMonitor(Scope scope, Handler handler)
{
    // If the connection or XInput2 is not available, the monitor is refused and nothing is stored.
    if (!open())
        return std::nullopt;
    const Token token = nextToken_++;
    monitors_.emplace(token, std::pair(scope, std::move(handler)));
    return token;
}

void X11ModifierFlagsMonitor::removeMonitor(Token token)
{
    monitors_.erase(token);
    // Closing with the last monitor drops the raw-event selection and forgets held keys.
    if (monitors_.empty())
        close();
}

bool X11ModifierFlagsMonitor::open()
{
    if (connection_)
        return true;
    connection_ = X11EventConnection::open([this] { readEvents(); });
    if (!connection_)
        return false;
    display_ = connection_->display();
    int event = 0;
    int error = 0;
    int major = XI_2_Major;
    int minor = XI_2_Minor;
    // The extension's opcode is needed to recognise its events, and the server must accept XInput
    // 2; either failure closes the connection again.
    if (!XQueryExtension(display_, "XInputExtension", &xinputOpcode_, &event, &error)
        || XIQueryVersion(display_, &major, &minor) != Success) {
        close();
        return false;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits {};
    XISetMask(bits.data(), XI_RawKeyPress);
    XISetMask(bits.data(), XI_RawKeyRelease);
    XIEventMask mask { XIAllMasterDevices, static_cast<int>(bits.size()), bits.data() };
    bool selected = false;
    {
        XErrorTrap trap(display_);
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        // Synced inside the trap, so a rejected selection shows here rather than as a later error.
        selected = trap.sync() == 0;
    }
    if (!selected) {
        close();
        return false;
    }
    return true;
}

void X11ModifierFlagsMonitor::close()
{
    // Held keys are cleared because releases that happen while closed are never seen.
    held_.clear();
    display_ = nullptr;
    connection_.reset();
}

void X11ModifierFlagsMonitor::readEvents()
{
    while (display_ != nullptr && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Only XInput generic events whose data can be fetched go on; fetched data is freed on
        // both paths below.
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xinputOpcode_ || !XGetEventData(display_, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const bool repeat = (raw->flags & XIKeyRepeat) != 0;
            const auto xKeyCode = static_cast<unsigned int>(raw->detail);
            const bool down = cookie->evtype == XI_RawKeyPress;
            XFreeEventData(display_, cookie);
            // Flagged repeats are skipped here; the held_ check in handleRawKey catches any that
            // come unflagged.
            if (!repeat)
                handleRawKey(xKeyCode, down);
            continue;
        }
        XFreeEventData(display_, cookie);
    }
}

void X11ModifierFlagsMonitor::handleRawKey(unsigned int xKeyCode, bool down)
{
    const std::optional<Key> key = translate(xKeyCode);
    if (!key)
        return;
    // A key that is already in the state it reports (auto-repeat) changes no flag.
    if (held_.contains(xKeyCode) == down)
        return;
    if (down)
        held_.emplace(xKeyCode, *key);
    else
        held_.erase(xKeyCode);
    // E.g. with both Shift keys held, releasing left Shift still reports the shift flag, since
    // right Shift stays in held_.
    std::uint64_t flags = 0;
    for (const auto& entry : held_)
        flags |= entry.second.flag;

    // The scope comes from the focus when the event is read; monitors of the other scope are not
    // called.
    const Scope scope = QGuiApplication::focusWindow() != nullptr ? Scope::thisApplication : Scope::otherApplications;
    // A handler may add or remove monitors, so the ones to call are picked first.
    std::vector<Handler> handlers;
    for (const auto& [token, monitor] : monitors_) {
        if (monitor.first == scope)
            handlers.push_back(monitor.second);
    }
    for (const Handler& handler : handlers)
        handler(Event { key->keyCode, flags });
}

std::optional<X11ModifierFlagsMonitor::Key> X11ModifierFlagsMonitor::translate(unsigned int xKeyCode) const
{
    // Checked by code first, since on layouts where this key gives ISO_Level3_Shift no keysym in
    // the table matches it.
    if (xKeyCode == rightAltKeyCode)
        return Key { keycode::rightOption, modifierflag::option };
    // Group 0, level 0: the key's base symbol, so Shift does not change which modifier a key is.
    const KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(xKeyCode), 0, 0);
    for (const KeysymKey& candidate : modifierKeys) {
        if (candidate.keysym == keysym)
            return Key { candidate.keyCode, candidate.flag };
    }
    return std::nullopt;
}

} // namespace platform
