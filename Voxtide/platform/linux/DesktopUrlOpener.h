#pragma once

#include "Voxtide/platform/UrlOpener.h"
#include "Voxtide/platform/linux/SoundSettingsLauncher.h"

namespace platform {

// Links opened through the desktop's URL handler (xdg-open and the like, by way of Qt); the
// microphone settings address starts the desktop's sound settings instead, which nothing would
// answer on Linux.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(SoundSettingsLauncher soundSettings = SoundSettingsLauncher());

    bool openURL(const QUrl& url) override;

private:
    SoundSettingsLauncher soundSettings_;
};

} // namespace platform
