#pragma once

#include "Voxtide/platform/EscapeKeyTap.h"

#include <QObject>
#include <atomic>
#include <functional>

// Lets the user cancel a dictation with Escape from any program, without Escape reaching that
// program: while armed, a plain Escape press is swallowed and onEscape runs on a later turn of the
// GUI thread's event loop. Escape with Shift, Control, Option or Command always passes.
//
// Threads: the members are called on the GUI thread. The platform asks the tap about each press on
// a thread of its own, so that a busy GUI thread never holds up the keyboard; the answer reads
// only the armed flag and queues onEscape to the GUI thread.
class VoxtideEscapeTap {
public:
    VoxtideEscapeTap();
    ~VoxtideEscapeTap();
    VoxtideEscapeTap(const VoxtideEscapeTap&) = delete;
    VoxtideEscapeTap& operator=(const VoxtideEscapeTap&) = delete;

    // True when the tap is installed (already or now); false when the desktop refuses.
    bool install();
    void uninstall();

    bool isArmed() const { return isArmed_; }
    // The platform intercepts Escape only while armed, so a disarmed Escape never waits for us.
    void setArmed(bool isArmed);

    // Read when the queued work runs, so a later replacement counts.
    std::function<void()> onEscape = [] {};

private:
    // On the platform's tap thread.
    bool handle(const platform::EscapeKeyTap::KeyDown& keyDown);

    std::atomic<bool> isArmed_ = false;
    bool isInstalled_ = false;
    // Queued calls of onEscape belong to this object and are dropped with it.
    QObject queue_;
};
