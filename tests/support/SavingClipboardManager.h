#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <vector>

// After GoogleTest and Qt in every file that includes this: Xlib's macros clash with their names.
#include <X11/Xlib.h>

namespace testsupport {

// A clipboard manager as the freedesktop clipboard-manager convention describes it, in the test's
// own process on an X connection of its own: it claims CLIPBOARD_MANAGER, answers SAVE_TARGETS once
// it has copied every target of the clipboard, and takes CLIPBOARD over with that copy when its
// owner gives it up or ends. xfce4-clipman, the manager of the desktop here, answers no
// SAVE_TARGETS; the desktops that do (GNOME's, for one) are not installed.
//
// Threads: the GUI thread; it answers while the test's event loop runs.
class SavingClipboardManager {
public:
    SavingClipboardManager();
    ~SavingClipboardManager();
    SavingClipboardManager(const SavingClipboardManager&) = delete;
    SavingClipboardManager& operator=(const SavingClipboardManager&) = delete;

    // Whether it holds CLIPBOARD_MANAGER.
    bool isReady() const { return ready_; }
    // How many SAVE_TARGETS requests it has answered.
    int saves() const { return saves_; }

private:
    struct Entry {
        Atom target;
        Atom type;
        int format;
        unsigned long count;
        QByteArray data;
    };

    void handleEvents();
    void handleSelectionRequest(const XSelectionRequestEvent& request);
    void handleSelectionNotify(const XSelectionEvent& notify);
    void fetchNext();
    void answer(const XSelectionRequestEvent& request, Atom property);
    std::optional<Entry> readProperty(Atom target);

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0;
    Atom manager_ = 0;
    Atom saveTargets_ = 0;
    Atom targets_ = 0;
    Atom transfer_ = 0;
    std::vector<Atom> bookkeeping_;
    int fixesEventBase_ = 0;
    bool ready_ = false;
    int saves_ = 0;
    bool owns_ = false;
    std::optional<XSelectionRequestEvent> saveRequest_;
    std::vector<Atom> pending_;
    std::vector<Entry> saved_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace testsupport
