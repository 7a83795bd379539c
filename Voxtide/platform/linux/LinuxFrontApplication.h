#pragma once

#include "Voxtide/platform/FrontApplication.h"

#include <memory>
#include <mutex>

struct _XDisplay;

namespace platform {

// The front application on X11: the window named by the root window's _NET_ACTIVE_WINDOW, known by
// its GTK application id, else by the class part of its WM_CLASS, and its process by _NET_WM_PID.
// Holds its own display connection, opened on first use and used under a lock, so any thread may
// ask.
class LinuxFrontApplication : public FrontApplication {
public:
    LinuxFrontApplication();
    ~LinuxFrontApplication() override;

    std::optional<std::string> bundleIdentifier() override;
    std::optional<std::int64_t> processId() override;

private:
    struct Connection;

    // question's answer about the active window; none without a display or an active window.
    template <class Answer>
    std::optional<Answer> askActiveWindow(std::optional<Answer> (*question)(_XDisplay*, unsigned long));

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace platform
