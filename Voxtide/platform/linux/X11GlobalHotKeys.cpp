#include "Voxtide/platform/linux/X11GlobalHotKeys.h"

#include "Voxtide/platform/linux/X11EventConnection.h"
#include "Voxtide/platform/linux/X11KeySymbols.h"
#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <array>
#include <vector>

namespace platform {
namespace {

unsigned int xModifiersOf(std::uint32_t modifiers)
{
    unsigned int mask = 0;
    if (modifiers & GlobalHotKeys::commandKey)
        mask |= Mod4Mask;
    if (modifiers & GlobalHotKeys::shiftKey)
        mask |= ShiftMask;
    if (modifiers & GlobalHotKeys::optionKey)
        mask |= Mod1Mask;
    if (modifiers & GlobalHotKeys::controlKey)
        mask |= ControlMask;
    return mask;
}

// The modifiers that tell combinations apart; locks and the rest do not.
constexpr unsigned int significantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

} // namespace

X11GlobalHotKeys::X11GlobalHotKeys() = default;

X11GlobalHotKeys::~X11GlobalHotKeys() = default;

std::optional<GlobalHotKeys::Ref> X11GlobalHotKeys::installEventHandler(Handler handler)
{
    const Ref ref = nextRef_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void X11GlobalHotKeys::removeEventHandler(Ref handler)
{
    handlers_.erase(handler);
}

std::optional<GlobalHotKeys::Ref> X11GlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id)
{
    const KeySym keysym = X11KeySymbols::of(keyCode);
    if (keysym == NoSymbol || !open())
        return std::nullopt;
    const Grab grab { XKeysymToKeycode(display_, keysym), xModifiersOf(modifiers), id };
    if (grab.xKeyCode == 0)
        return std::nullopt;
    XErrorTrap trap(display_);
    setGrabbed(grab, true);
    if (trap.sync() != 0) {
        // Another program holds the combination: give back the variants that did succeed.
        setGrabbed(grab, false);
        return std::nullopt;
    }
    const Ref ref = nextRef_++;
    grabs_.emplace(ref, grab);
    // Waiting for the grab may have queued events that the socket will not announce again.
    readEvents();
    return ref;
}

void X11GlobalHotKeys::unregisterHotKey(Ref hotKey)
{
    const auto grab = grabs_.find(hotKey);
    if (grab == grabs_.end())
        return;
    XErrorTrap trap(display_);
    setGrabbed(grab->second, false);
    grabs_.erase(grab);
    readEvents();
}

bool X11GlobalHotKeys::open()
{
    if (connection_)
        return true;
    connection_ = X11EventConnection::open([this] { readEvents(); });
    if (!connection_)
        return false;
    display_ = connection_->display();
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    return true;
}

void X11GlobalHotKeys::setGrabbed(const Grab& grab, bool grabbed)
{
    const unsigned int numLock = connection_->numLockMask();
    const std::array<unsigned int, 4> locks { 0u, LockMask, numLock, LockMask | numLock };
    const Window root = DefaultRootWindow(display_);
    for (const unsigned int lock : locks) {
        if (grabbed)
            XGrabKey(display_, static_cast<int>(grab.xKeyCode), grab.xModifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display_, static_cast<int>(grab.xKeyCode), grab.xModifiers | lock, root);
    }
}

void X11GlobalHotKeys::readEvents()
{
    while (display_ != nullptr && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const bool press = event.type == KeyPress;
        for (auto& [ref, grab] : grabs_) {
            if (grab.xKeyCode != event.xkey.keycode)
                continue;
            // The release counts whatever is held by then; a press only with its own modifiers,
            // and only once while the key stays down.
            if (press && ((event.xkey.state & significantModifiers) != grab.xModifiers || grab.isDown))
                continue;
            if (!press && !grab.isDown)
                continue;
            grab.isDown = press;
            deliver(press ? EventKind::pressed : EventKind::released, grab.id);
            break;
        }
    }
}

void X11GlobalHotKeys::deliver(EventKind kind, HotKeyID id)
{
    // A handler may add or remove handlers or grabs, so the ones to call are picked first.
    std::vector<Handler> handlers;
    for (const auto& entry : handlers_)
        handlers.push_back(entry.second);
    for (const Handler& handler : handlers)
        handler(Event { kind, id });
}

} // namespace platform
