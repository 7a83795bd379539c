#pragma once

#include "Voxtide/platform/UrlOpener.h"

#include <QList>

namespace platform {

// Records the links it was asked to open and answers as the test says.
class FakeUrlOpener final : public UrlOpener {
public:
    bool openURL(const QUrl& url) override
    {
        opened.append(url);
        return handled;
    }

    QList<QUrl> opened;
    bool handled = true;
};

} // namespace platform
