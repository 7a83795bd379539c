#pragma once

#include "Voxtide/platform/EscapeKeyTap.h"

#include <QObject>
#include <functional>

// Lets the user cancel a dictation with Escape from any program, without Escape reaching that
// program: while armed, a plain Escape press is swallowed and onEscape runs on a later turn of the
// GUI thread's event loop. Escape with Shift, Control, Option or Command always passes.
//
// Threads: GUI thread only.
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
    bool handle(const platform::EscapeKeyTap::KeyDown& keyDown);

    bool isArmed_ = false;
    bool isInstalled_ = false;
    // Queued calls of onEscape belong to this object and are dropped with it.
    QObject queue_;
};
