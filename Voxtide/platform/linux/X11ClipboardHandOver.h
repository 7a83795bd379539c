#pragma once

#include <QAbstractNativeEventFilter>
#include <chrono>
#include <cstdint>

namespace platform {

// The program's end on X11, where a selection lives only as long as its owner: a clipboard manager
// (the owner of CLIPBOARD_MANAGER) is asked to save what this program owns on CLIPBOARD
// (SAVE_TARGETS), and answerLimit bounds the wait for its answer; then the program gives up both
// selections, which leaves nothing to Qt's own hand-off as the application ends (it waits 5 s for a
// manager that never answers, as xfce4-clipman does). A manager that saved the contents, or one
// that kept what it read itself, takes the clipboard over once this program has given it up.
// Without a manager the contents are gone. Without an X connection nothing happens.
//
// answerLimit: a manager that answers copies a few formats from this process in milliseconds;
// the bound leaves the whole quit within two seconds on a busy machine, whatever the manager does.
//
// Threads: GUI thread, once the application's event loop has ended.
class X11ClipboardHandOver final : public QAbstractNativeEventFilter {
public:
    static constexpr std::chrono::milliseconds answerLimit {1000};

    static void run();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Watches for the manager's answer to requestor, as the application's events pass.
    X11ClipboardHandOver(std::uint32_t requestor, std::uint32_t managerSelection);
    ~X11ClipboardHandOver() override;
    X11ClipboardHandOver(const X11ClipboardHandOver&) = delete;
    X11ClipboardHandOver& operator=(const X11ClipboardHandOver&) = delete;

    // Lets the GUI thread serve the manager's fetches until it has answered or the limit is over.
    void waitForAnswer(std::chrono::milliseconds limit);

    std::uint32_t requestor_;
    std::uint32_t managerSelection_;
    bool answered_ = false;
};

} // namespace platform
