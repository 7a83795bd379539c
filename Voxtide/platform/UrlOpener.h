#pragma once

#include <QUrl>

namespace platform {

// Opens a link with the desktop's handler for it (a settings pane, a web page, a folder).
//
// Threads: GUI thread.
class UrlOpener {
public:
    // The microphone page of the system's privacy settings; a desktop without such a page opens
    // its sound settings for it.
    static constexpr auto microphoneSettingsAddress = "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";

    virtual ~UrlOpener() = default;

    // Answers false when nothing on the desktop handles the link.
    virtual bool openURL(const QUrl& url) = 0;
};

} // namespace platform
