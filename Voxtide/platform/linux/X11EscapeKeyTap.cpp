/*
 * Runs Escape interception on a thread of its own. install opens a private X connection and an
 * eventfd, starts the thread, then has it apply the current grab. The GUI thread asks for grab
 * changes by raising requestedGrabs_ under mutex_ and writing the eventfd; the thread polls the X
 * socket and the eventfd, grabs or ungrabs to match intercepting_, sets appliedGrabs_ and notifies
 * the waiter. Presses of grabbed codes are decided on that thread by the handler, then the frozen
 * keyboard is released or the press replayed. uninstall stops the thread, which ungrabs before it
 * ends, and only then frees the connection.
 */
#include "Voxtide/platform/linux/X11EscapeKeyTap.h"

#include "Voxtide/platform/Console.h"
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/linux/X11EventConnection.h"
#include "Voxtide/platform/linux/XErrorTrap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

// The GUI thread waits this long at most for a grab change: one round trip to the X server.
constexpr std::chrono::seconds grabChangeLimit { 2 };

// Maps X modifier state bits to the program's flags, with Mod1 as Option and Mod4 as Command; Num
// Lock's bit is not mapped.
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
    // A second install while the thread runs keeps the first handler and connection and reports
    // success.
    if (thread_.joinable())
        return true;
    connection_ = X11EventConnection::open();
    if (!connection_)
        return false;
    // Non-blocking, so the write in wake never stalls the GUI thread.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        connection_.reset();
        return false;
    }
    display_ = connection_->display();
    handler_ = std::move(handler);
    // The thread starts before applyGrab, so there is a reader for the request that applyGrab
    // waits on.
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    applyGrab();
    return true;
}

void X11EscapeKeyTap::uninstall()
{
    if (!thread_.joinable())
        return;
    // Stop is requested before the wake, so the woken thread sees it at the loop test and ungrabs
    // on its way out; the fd and connection are freed only after join, since the thread uses both.
    thread_.request_stop();
    wake();
    thread_.join();
    close(wakeFd_);
    wakeFd_ = -1;
    display_ = nullptr;
    connection_.reset();
    handler_ = nullptr;
}

void X11EscapeKeyTap::setIntercepting(bool intercepting)
{
    // Stored first: the tap's thread reads intercepting_ when it applies the grab and again at
    // each press.
    intercepting_ = intercepting;
    if (thread_.joinable())
        applyGrab();
}

void X11EscapeKeyTap::applyGrab()
{
    std::unique_lock lock(mutex_);
    // Each request gets a number, and the wait ends once a grab pass has recorded that number or a
    // later one; e.g. requests 3 and 4 made before the thread reads the counter are served by one
    // pass that sets appliedGrabs_ to 4, releasing both waiters.
    const std::uint64_t request = ++requestedGrabs_;
    wake();
    // Returns after grabChangeLimit even if the pass has not finished, so a stalled server cannot
    // freeze the GUI thread.
    grabApplied_.wait_for(lock, grabChangeLimit, [&] { return appliedGrabs_ >= request; });
}

void X11EscapeKeyTap::wake()
{
    // Only fails when the counter is full, and then a wake is pending anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void X11EscapeKeyTap::run(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        readEvents();
        // Pending events are drained before polling, because Xlib may already hold events in its
        // buffer that the socket will not signal again.
        std::array<pollfd, 2> sources { pollfd { ConnectionNumber(display_), POLLIN, 0 }, pollfd { wakeFd_, POLLIN, 0 } };
        // An interrupted poll goes round again; any other failure ends the loop, which still
        // ungrabs.
        if (poll(sources.data(), sources.size(), -1) < 0 && errno != EINTR)
            break;
        if ((sources[1].revents & POLLIN) != 0) {
            std::uint64_t wakes = 0;
            // Reading an eventfd resets its counter, so several wakes collapse into one grab pass.
            [[maybe_unused]] const ssize_t taken = read(wakeFd_, &wakes, sizeof wakes);
            if (!stop.stop_requested())
                grabAsRequested();
        }
    }
    // Leaves no passive grab behind once the thread ends.
    setGrabbed(false);
}

void X11EscapeKeyTap::grabAsRequested()
{
    std::uint64_t request = 0;
    {
        std::scoped_lock lock(mutex_);
        // Read before grabbing, so a request made during setGrabbed stays above appliedGrabs_ and
        // its own wake brings another pass.
        request = requestedGrabs_;
    }
    setGrabbed(intercepting_);
    {
        std::scoped_lock lock(mutex_);
        appliedGrabs_ = request;
    }
    grabApplied_.notify_all();
}

std::vector<unsigned int> X11EscapeKeyTap::escapeKeyCodes() const
{
    // Every key whose unshifted symbol in some group is Escape.
    std::vector<unsigned int> codes;
    XkbDescPtr keyboard = XkbGetMap(display_, XkbKeySymsMask, XkbUseCoreKbd);
    // Without an XKB map, falls back to the one key code the core map gives for Escape, or none.
    if (keyboard == nullptr) {
        if (const KeyCode code = XKeysymToKeycode(display_, XK_Escape); code != 0)
            codes.push_back(code);
        return codes;
    }
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
        // Level 0 of each group is the unshifted symbol; one matching group is enough, hence the
        // break.
        for (int group = 0; group < XkbKeyNumGroups(keyboard, code); ++group) {
            if (XkbKeySymEntry(keyboard, code, 0, group) == XK_Escape) {
                codes.push_back(static_cast<unsigned int>(code));
                break;
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return codes;
}

void X11EscapeKeyTap::setGrabbed(bool grabbed)
{
    // A non-empty grabbedKeyCodes_ means grabbed, so a call that would change nothing returns
    // here.
    if (grabbed == !grabbedKeyCodes_.empty())
        return;
    // Taken afresh at every grab, so a keyboard remapped since counts.
    const std::vector<unsigned int> codes = grabbed ? escapeKeyCodes() : grabbedKeyCodes_;
    const unsigned int numLock = connection_->numLockMask();
    // X matches a passive grab's modifiers exactly, so each code is grabbed four times; e.g. with
    // Num Lock on Mod2 the masks are 0, Lock, Mod2 and Lock|Mod2.
    const std::array<unsigned int, 4> variants { 0u, LockMask, numLock, LockMask | numLock };
    const Window root = DefaultRootWindow(display_);
    XErrorTrap trap(display_);
    const auto ungrabAll = [&] {
        for (const unsigned int code : codes) {
            for (const unsigned int modifiers : variants)
                XUngrabKey(display_, static_cast<int>(code), modifiers, root);
        }
    };
    if (!grabbed) {
        ungrabAll();
        grabbedKeyCodes_.clear();
        return;
    }
    // The keyboard mode GrabModeSync freezes keyboard events at each grabbed press until
    // handleKeyPress releases or replays it.
    for (const unsigned int code : codes) {
        for (const unsigned int modifiers : variants)
            XGrabKey(display_, static_cast<int>(code), modifiers, root, False, GrabModeAsync, GrabModeSync);
    }
    if (trap.sync() != 0) {
        // Another program holds Escape: take back the grabs that did succeed, and let Escape pass.
        ungrabAll();
        trap.sync();
        Console::printLine("Warning: Escape is taken by another program, so it cannot cancel a dictation.");
        return;
    }
    // Recorded only on success, so after a failed grab the tap stays ungrabbed and the next
    // request tries again.
    grabbedKeyCodes_ = codes;
}

void X11EscapeKeyTap::readEvents()
{
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Only presses of grabbed codes are handled; releases and all other events are dropped.
        if (event.type == KeyPress && std::ranges::contains(grabbedKeyCodes_, event.xkey.keycode))
            handleKeyPress(event);
    }
}

void X11EscapeKeyTap::handleKeyPress(const XEvent& event)
{
    // Every grabbed code reports as keycode::escape, whichever key produced it.
    const KeyDown press { keycode::escape, flagsOf(event.xkey.state) };
    // The handler runs on the tap's thread; with interception off or no handler the press is
    // passed on.
    const bool swallow = intercepting_ && handler_ && handler_(press);
    // The grab froze the keyboard at this press. A kept press ends the grab at once, so the
    // release and every later key go to the focused window; a passed one is handed to that window
    // as if nothing had grabbed it.
    if (swallow)
        XUngrabKeyboard(display_, event.xkey.time);
    else
        XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
    // Flushed at once: the thread next blocks in poll, and the keyboard stays frozen until this
    // request reaches the server.
    XFlush(display_);
}

} // namespace platform
