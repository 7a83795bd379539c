#pragma once

#include <QObject>

namespace platform {

// Whether a compositing manager runs on the desktop: only then is a window with an alpha channel
// blended over what lies beneath it; without one the display shows its clear pixels black.
//
// Threads: GUI thread only.
class DesktopCompositing : public QObject {
    Q_OBJECT
public:
    // True while a compositing manager runs; false without one, or when the desktop cannot tell.
    virtual bool isCompositing() const = 0;

signals:
    // A compositing manager started or stopped.
    void changed();
};

} // namespace platform
