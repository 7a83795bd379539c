#pragma once

#include "Voxtide/platform/EscapeKeyTap.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace platform {

class X11EventConnection;

// Escape interception on X11: while intercepting, a passive grab on the root window of every key
// code that produces Escape (a Caps Lock remapped to Escape too), with no modifier and with Caps
// Lock and Num Lock, each alone and together; so Escape with Shift, Control, Alt or Super, and
// every Escape while not intercepting, reaches the focused program. The grab freezes the keyboard
// at the press until the tap has decided. The tap's own thread reads its X connection and decides
// at once, so the keyboard never waits for the GUI thread: a kept press is dropped and its release
// goes on to the focused window, a passed press is replayed to that window.
class X11EscapeKeyTap final : public EscapeKeyTap {
public:
    X11EscapeKeyTap();
    ~X11EscapeKeyTap() override;

    bool install(Handler handler) override;
    void uninstall() override;
    void setIntercepting(bool intercepting) override;

private:
    // GUI thread: has the tap's thread bring the grab in line with intercepting_, and waits for it.
    void applyGrab();
    void wake();

    // The tap's thread.
    void run(const std::stop_token& stop);
    void grabAsRequested();
    void setGrabbed(bool grabbed);
    std::vector<unsigned int> escapeKeyCodes() const;
    void readEvents();
    void handleKeyPress(const _XEvent& event);

    std::unique_ptr<X11EventConnection> connection_;
    _XDisplay* display_ = nullptr; // the connection's; used on the tap's thread while it runs
    Handler handler_;
    std::atomic<bool> intercepting_ = false;
    std::vector<unsigned int> grabbedKeyCodes_; // the tap's thread
    int wakeFd_ = -1;                           // the GUI thread wakes the tap's thread through it
    std::mutex mutex_;
    std::condition_variable grabApplied_;
    std::uint64_t requestedGrabs_ = 0; // guarded by mutex_
    std::uint64_t appliedGrabs_ = 0;   // guarded by mutex_
    std::jthread thread_;
};

} // namespace platform
