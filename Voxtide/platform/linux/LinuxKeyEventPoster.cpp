#include "Voxtide/platform/linux/LinuxKeyEventPoster.h"

#include "Voxtide/platform/linux/X11ClientMatch.h"
#include "Voxtide/platform/linux/X11KeySymbols.h"
#include "Voxtide/platform/linux/XErrorTrap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <array>
#include <chrono>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

namespace platform {
namespace {

// How long a held modifier gets to come up on its own before it is released synthetically.
constexpr std::chrono::milliseconds modifierReleaseWait {100};
constexpr std::chrono::milliseconds modifierPollInterval {5};

struct FlagKey {
    std::uint64_t flag;
    KeySym key;
};
constexpr std::array<FlagKey, 2> flagKeys {{{KeyEvent::commandMask, XK_Control_L}, {KeyEvent::shiftMask, XK_Shift_L}}};

bool isDown(const std::array<char, 32>& keymap, unsigned keyCode)
{
    return (keymap[keyCode / 8] & (1 << (keyCode % 8))) != 0;
}

} // namespace

struct LinuxKeyEventPoster::Connection {
    Display* display = nullptr;
    std::vector<unsigned> modifierKeyCodes; // every key code bound to a modifier
    Atom receiptMark = None;                // the type of the mark that follows keys to this program
};

LinuxKeyEventPoster::LinuxKeyEventPoster()
    : connection_(std::make_unique<Connection>())
{
    XErrorTrap::installHandler();
    connection_->display = XOpenDisplay(nullptr);
    if (connection_->display == nullptr)
        return;
    connection_->receiptMark = XInternAtom(connection_->display, "_VOXTIDE_KEYS_RECEIVED", False);
    if (XModifierKeymap* map = XGetModifierMapping(connection_->display)) {
        for (int i = 0; i < 8 * map->max_keypermod; ++i)
            if (map->modifiermap[i] != 0)
                connection_->modifierKeyCodes.push_back(map->modifiermap[i]);
        XFreeModifiermap(map);
    }
}

LinuxKeyEventPoster::~LinuxKeyEventPoster()
{
    setWaiting({});
    if (connection_->display != nullptr)
        XCloseDisplay(connection_->display);
}

void LinuxKeyEventPoster::releaseHeldModifiers()
{
    Display* display = connection_->display;
    const auto deadline = std::chrono::steady_clock::now() + modifierReleaseWait;
    for (;;) {
        std::array<char, 32> keymap {};
        XQueryKeymap(display, keymap.data());
        std::vector<unsigned> held;
        for (const unsigned keyCode : connection_->modifierKeyCodes)
            if (isDown(keymap, keyCode))
                held.push_back(keyCode);
        if (held.empty())
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const unsigned keyCode : held)
                XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
            XSync(display, False);
            return;
        }
        std::this_thread::sleep_for(modifierPollInterval);
    }
}

bool LinuxKeyEventPoster::post(const KeyEvent& event)
{
    Display* display = connection_->display;
    const KeySym symbol = X11KeySymbols::of(event.keyCode);
    if (display == nullptr || symbol == NoSymbol)
        return false;
    const unsigned keyCode = XKeysymToKeycode(display, symbol);
    if (keyCode == 0)
        return false;

    if (event.isKeyDown) {
        if (pressedModifiers_.empty())
            releaseHeldModifiers();
        for (const FlagKey& flagKey : flagKeys) {
            if ((event.flags & flagKey.flag) == 0)
                continue;
            const unsigned modifier = XKeysymToKeycode(display, flagKey.key);
            XTestFakeKeyEvent(display, modifier, True, CurrentTime);
            pressedModifiers_.push_back({flagKey.flag, modifier});
        }
        XTestFakeKeyEvent(display, keyCode, True, CurrentTime);
    } else {
        XTestFakeKeyEvent(display, keyCode, False, CurrentTime);
        // The key-up's flags are the modifiers that stay down; the others come up, last pressed first.
        for (auto modifier = pressedModifiers_.rbegin(); modifier != pressedModifiers_.rend(); ++modifier)
            if ((event.flags & modifier->flag) == 0)
                XTestFakeKeyEvent(display, modifier->keyCode, False, CurrentTime);
        std::erase_if(pressedModifiers_, [&](const PressedModifier& modifier) { return (event.flags & modifier.flag) == 0; });
    }
    XSync(display, False);
    return true;
}

void LinuxKeyEventPoster::whenReceivedHere(std::function<void()> onReceived)
{
    Display* display = connection_->display;
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!onReceived || display == nullptr || x11 == nullptr || x11->connection() == nullptr) {
        setWaiting({});
        return;
    }
    // Every window this program shows is made on its Qt connection.
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot
        || !isSameClient(x11->connection(), static_cast<std::uint32_t>(focus), xcb_get_setup(x11->connection())->resource_id_base)) {
        setWaiting({});
        return;
    }
    // A client message to no event mask goes to the client that made the window, queued behind the
    // keys the server has sent it already.
    XEvent mark {};
    mark.xclient.type = ClientMessage;
    mark.xclient.window = focus;
    mark.xclient.message_type = connection_->receiptMark;
    mark.xclient.format = 32;
    mark.xclient.data.l[0] = ++lastMark_;
    XSendEvent(display, focus, False, NoEventMask, &mark);
    XSync(display, False);
    setWaiting(std::move(onReceived));
}

void LinuxKeyEventPoster::setWaiting(std::function<void()> onReceived)
{
    // The filter sees every event of the program: it is in place only while a mark is awaited.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        if (!onReceived_ && onReceived)
            application->installNativeEventFilter(this);
        else if (onReceived_ && !onReceived)
            application->removeNativeEventFilter(this);
    }
    onReceived_ = std::move(onReceived);
}

bool LinuxKeyEventPoster::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* mark = static_cast<const xcb_client_message_event_t*>(message);
    if (mark->type != connection_->receiptMark)
        return false;
    // Qt queues the keys before it as it meets them and hands them to the widgets before it turns
    // to timers. A mark of an earlier wait is dropped all the same: nobody else knows it.
    if (static_cast<long>(mark->data.data32[0]) == lastMark_) {
        const std::function<void()> onReceived = onReceived_;
        setWaiting({});
        onReceived();
    }
    return true;
}

} // namespace platform
