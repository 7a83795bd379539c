/*
 * Fakes keyboard and pointer input on its own X connection through the XTest extension. Every
 * event is followed by XSync, so it has reached the server before the method returns. This means a
 * test's next check sees its effect. Keys are named by keysym strings and turned into key codes on
 * this connection's current mapping. That mapping includes codes added by mapSpareKey().
 */
#include "tests/support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <cstddef>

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

// An unknown name gives NoSymbol, and then key code 0.
unsigned int XTestInput::keyCode(const char* name)
{
    return XKeysymToKeycode(display_, XStringToKeysym(name));
}

void XTestInput::key(unsigned int code, bool down)
{
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
}

// Modifiers are released in the order they were pressed, after the key's own press and release.
void XTestInput::tapKey(const char* name, const QStringList& modifiers)
{
    for (const QString& modifier : modifiers)
        key(keyCode(modifier.toLatin1().constData()), true);
    key(keyCode(name), true);
    key(keyCode(name), false);
    for (const QString& modifier : modifiers)
        key(keyCode(modifier.toLatin1().constData()), false);
}

void XTestInput::tapKeyCode(unsigned int code)
{
    key(code, true);
    key(code, false);
}

// Looks for the highest key code with no symbol in any column. For example, with codes 8 to 255
// and 7 symbols per code, code 255 starts at offset (255 - 8) * 7 = 1729. The search moves down
// until it finds an empty code.
unsigned int XTestInput::mapSpareKey(const char* name)
{
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display_, &minCode, &maxCode);
    int symbolsPerCode = 0;
    KeySym* symbols = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &symbolsPerCode);
    if (symbols == nullptr)
        return 0;
    unsigned int spare = 0;
    for (int code = maxCode; code >= minCode && spare == 0; --code) {
        const KeySym* first = symbols + static_cast<std::ptrdiff_t>(code - minCode) * symbolsPerCode;
        if (std::all_of(first, first + symbolsPerCode, [](KeySym symbol) { return symbol == NoSymbol; }))
            spare = static_cast<unsigned int>(code);
    }
    XFree(symbols);
    if (spare == 0)
        return 0;
    KeySym symbol = XStringToKeysym(name);
    // Gives the code a single symbol, in its first column only.
    XChangeKeyboardMapping(display_, static_cast<int>(spare), 1, &symbol, 1);
    XSync(display_, False);
    return spare;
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

bool XTestInput::grabKeyboard()
{
    // Both modes are asynchronous, so neither this connection's keyboard nor anyone's pointer is
    // frozen. The keys go to the root window until ungrabKeyboard().
    const int status = XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(display_, False);
    return status == GrabSuccess;
}

void XTestInput::ungrabKeyboard()
{
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
}

unsigned long XTestInput::inputFocus()
{
    // The focus can also be None or PointerRoot rather than a real window.
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    return focus;
}

void XTestInput::dropKeyboardFocus()
{
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
}

} // namespace testsupport
