/*
 * Implements XWindowStack over its own Xlib connection, opened at construction from the DISPLAY
 * environment variable. Every query uses display_ without a null check, so the connection must
 * have opened. Window queries climb XQueryTree parents to the root's child. Desktop reads and
 * switches go through EWMH root properties and a client message.
 */
#include "tests/shell/hud/XWindowStack.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport {

XWindowStack::XWindowStack()
    : display_(XOpenDisplay(nullptr))
{
}

XWindowStack::~XWindowStack()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

// Reads one 32-bit item of a root-window property. It returns -1 when the request fails, no data
// comes back, the format is not 32, or the count is not 1. Xlib hands format-32 data back as an
// array of long, which is why it is read as a long.
long XWindowStack::rootCardinal(const char* property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), XInternAtom(display_, property, False), 0, 1, False,
            AnyPropertyType, &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && format == 32 && count == 1)
        value = *reinterpret_cast<long*>(data);
    // Freed even when the checks failed, because Xlib can allocate data for a property of the
    // wrong shape.
    if (data != nullptr)
        XFree(data);
    return value;
}

// Climbs parents until the parent is the root. For example, a client C reparented into frame F:
// C's parent is F, so the walk moves on; F's parent is the root, so F is returned. A window
// directly under the root returns itself. A failed query, such as on a destroyed window, gives 0.
unsigned long XWindowStack::topLevel(unsigned long window)
{
    const Window root = DefaultRootWindow(display_);
    Window current = window;
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

// XQueryTree lists the root's children from bottom to top, so the index is the stacking position.
// When topLevel gives 0, no child matches and the result is -1.
int XWindowStack::stackingPosition(unsigned long window)
{
    const Window top = topLevel(window);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &rootReturn, &parent, &children, &count) == 0)
        return -1;
    int position = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == top)
            position = static_cast<int>(i);
    }
    if (children != nullptr)
        XFree(children);
    return position;
}

bool XWindowStack::isViewable(unsigned long window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The top level is a child of the root, so its x and y are already root coordinates; the border
// width is left out. A failed query gives an empty QRect.
QRect XWindowStack::frameGeometry(unsigned long window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display_, topLevel(window), &attributes) == 0)
        return {};
    return { attributes.x, attributes.y, attributes.width, attributes.height };
}

QRect XWindowStack::screenGeometry()
{
    const int screen = DefaultScreen(display_);
    return { 0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen) };
}

int XWindowStack::desktopCount()
{
    return static_cast<int>(rootCardinal("_NET_NUMBER_OF_DESKTOPS"));
}

int XWindowStack::currentDesktop()
{
    return static_cast<int>(rootCardinal("_NET_CURRENT_DESKTOP"));
}

// An EWMH request: the window manager selects substructure redirect on the root, so the event must
// go to the root with these masks. XSync waits for the server to take the event, not for the
// switch to happen.
void XWindowStack::switchToDesktop(int index)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display_);
    event.xclient.message_type = XInternAtom(display_, "_NET_CURRENT_DESKTOP", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = index;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XSync(display_, False);
}

} // namespace testsupport
