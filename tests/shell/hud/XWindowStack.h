#pragma once

#include <QRect>
#include <QString>

struct _XDisplay;

namespace testsupport {

// What a window manager did with the session's windows, read on a connection of the test's own:
// stacking order, map state, geometry and workspaces.
class XWindowStack {
public:
    XWindowStack();
    ~XWindowStack();
    XWindowStack(const XWindowStack&) = delete;
    XWindowStack& operator=(const XWindowStack&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    // The child of the root window that holds window (the window itself, or its frame).
    unsigned long topLevel(unsigned long window);
    // Position of window's top level among the root's children, counted from the bottom; -1 when
    // it is not there.
    int stackingPosition(unsigned long window);
    bool isViewable(unsigned long window);
    // Geometry of window's top level in root coordinates.
    QRect frameGeometry(unsigned long window);
    QRect screenGeometry();

    int desktopCount();
    int currentDesktop();
    // Asks the window manager to show desktop number index.
    void switchToDesktop(int index);

private:
    long rootCardinal(const char* property);

    _XDisplay* display_;
};

} // namespace testsupport
