#pragma once

#include "Voxtide/platform/UrlOpener.h"

namespace platform {

// Links opened through the desktop's URL handler (xdg-open and the like, by way of Qt).
class DesktopUrlOpener final : public UrlOpener {
public:
    bool openURL(const QUrl& url) override;
};

} // namespace platform
