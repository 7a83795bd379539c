#pragma once

#include "Voxtide/platform/FrontApplication.h"

#include <memory>
#include <mutex>

namespace platform {

// The front application on X11: the window named by the root window's _NET_ACTIVE_WINDOW, known by
// its GTK application id, else by the class part of its WM_CLASS. Holds its own display
// connection, opened on first use and used under a lock, so any thread may ask.
class LinuxFrontApplication : public FrontApplication {
public:
    LinuxFrontApplication();
    ~LinuxFrontApplication() override;

    std::optional<std::string> bundleIdentifier() override;

private:
    struct Connection;

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace platform
