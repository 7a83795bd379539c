#include "Voxtide/platform/linux/X11DesktopCompositing.h"

#include "Voxtide/platform/linux/X11EventConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <string>

namespace platform {

X11DesktopCompositing::X11DesktopCompositing()
{
    connection_ = X11EventConnection::open([this] { readEvents(); });
    if (!connection_)
        return;
    Display* display = connection_->display();
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &xfixesEventBase_, &errorBase)) {
        connection_.reset();
        return;
    }
    display_ = display;
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, name.c_str(), False);
    // Watched before the owner is asked, so a change in between is not lost.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection_,
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask | XFixesSelectionClientCloseNotifyMask);
    isCompositing_ = XGetSelectionOwner(display, selection_) != None;
    // The round trip may have queued events that the socket no longer announces.
    readEvents();
}

X11DesktopCompositing::~X11DesktopCompositing() = default;

void X11DesktopCompositing::readEvents()
{
    const bool wasCompositing = isCompositing_;
    while (display_ != nullptr && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != xfixesEventBase_ + XFixesSelectionNotify)
            continue;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.selection != selection_)
            continue;
        isCompositing_ = notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None;
    }
    // A manager replaced by another within one read is no change.
    if (isCompositing_ != wasCompositing)
        emit changed();
}

} // namespace platform
