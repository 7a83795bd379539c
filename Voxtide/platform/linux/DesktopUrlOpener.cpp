/*
 * Sends the microphone settings address to the sound settings launcher, succeeding when it opened;
 * every other URL goes to QDesktopServices.
 */
#include "Voxtide/platform/linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace platform {

DesktopUrlOpener::DesktopUrlOpener(SoundSettingsLauncher soundSettings)
    : soundSettings_(std::move(soundSettings))
{
}

bool DesktopUrlOpener::openURL(const QUrl& url)
{
    if (url == QUrl(microphoneSettingsAddress))
        return soundSettings_.open().has_value();
    return QDesktopServices::openUrl(url);
}

} // namespace platform
