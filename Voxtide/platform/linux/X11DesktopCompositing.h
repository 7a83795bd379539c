#pragma once

#include "Voxtide/platform/DesktopCompositing.h"

#include <memory>

struct _XDisplay;

namespace platform {

class X11EventConnection;

// A compositing manager on X11 is the owner of the selection _NET_WM_CM_S<screen>. Its owner is
// watched through XFixes on a connection of this object's own, read on the GUI thread, so a
// manager that starts, stops or crashes is seen as it happens. Without XFixes or a display, no
// compositing is assumed.
class X11DesktopCompositing final : public DesktopCompositing {
    Q_OBJECT
public:
    X11DesktopCompositing();
    ~X11DesktopCompositing() override;

    bool isCompositing() const override { return isCompositing_; }

private:
    void readEvents();

    std::unique_ptr<X11EventConnection> connection_;
    _XDisplay* display_ = nullptr; // the connection's, while it watches
    unsigned long selection_ = 0;
    int xfixesEventBase_ = 0;
    bool isCompositing_ = false;
};

} // namespace platform
