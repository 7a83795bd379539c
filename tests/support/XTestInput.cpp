#include "tests/support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport {

XTestInput::XTestInput()
    : display_(XOpenDisplay(nullptr))
{
}

XTestInput::~XTestInput()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

unsigned int XTestInput::keyCode(const char* name)
{
    return XKeysymToKeycode(display_, XStringToKeysym(name));
}

void XTestInput::key(unsigned int code, bool down)
{
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XTestInput::tapKey(const char* name, const QStringList& modifiers)
{
    for (const QString& modifier : modifiers)
        key(keyCode(modifier.toLatin1().constData()), true);
    key(keyCode(name), true);
    key(keyCode(name), false);
    for (const QString& modifier : modifiers)
        key(keyCode(modifier.toLatin1().constData()), false);
}

void XTestInput::movePointer(QPoint position)
{
    XTestFakeMotionEvent(display_, DefaultScreen(display_), position.x(), position.y(), CurrentTime);
    XSync(display_, False);
}

void XTestInput::clickAt(QPoint position)
{
    movePointer(position);
    button(true);
    button(false);
}

void XTestInput::button(bool down)
{
    XTestFakeButtonEvent(display_, Button1, down ? True : False, CurrentTime);
    XSync(display_, False);
}

unsigned long XTestInput::inputFocus()
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    return focus;
}

} // namespace testsupport
