#pragma once

#include <QObject>

namespace platform {

// Whether the desktop draws in its dark or its light appearance. Views ask at paint time, so a
// change of the desktop's scheme needs no rebuilt colours, only a repaint on changed().
//
// Threads: GUI thread only.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    // True for a dark desktop; a light one, or a desktop that does not say, answers false.
    virtual bool isDark() const = 0;

signals:
    void changed();
};

} // namespace platform
