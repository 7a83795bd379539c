#include "Voxtide/platform/linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace platform {

bool DesktopUrlOpener::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
