#pragma once

#include <QPoint>
#include <QStringList>

struct _XDisplay;

namespace testsupport {

// Real input for tests on the session's X server, sent through XTest with exact key codes, as a
// user's keyboard and mouse would send it.
class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // False when the X server could not be reached; nothing else may be used then.
    bool isOpen() const { return display_ != nullptr; }

    // Presses the modifiers (key names such as "Shift_L"), taps key, releases the modifiers.
    void tapKey(const char* key, const QStringList& modifiers = {});
    // Presses or releases the one key of that name (its first key code), and nothing else.
    void pressKey(const char* key) { this->key(keyCode(key), true); }
    void releaseKey(const char* key) { this->key(keyCode(key), false); }
    // Taps the key of that code, as tapKey does.
    void tapKeyCode(unsigned int code);
    // Gives the symbol of that name to a key code that no key uses (as remapping Caps Lock would
    // give it to a second key) and answers the code; 0 when no code is free.
    unsigned int mapSpareKey(const char* name);
    void movePointer(QPoint position);
    // Moves to position and clicks the left button there.
    void clickAt(QPoint position);
    // Presses or releases the left button where the pointer is.
    void pressButton() { button(true); }
    void releaseButton() { button(false); }
    // Takes the whole keyboard, as an open menu of another program does, until ungrabKeyboard().
    bool grabKeyboard();
    void ungrabKeyboard();
    // The window that has the keyboard focus.
    unsigned long inputFocus();
    // Gives the keyboard focus to no window: the server drops every key until a window takes it.
    void dropKeyboardFocus();

private:
    unsigned int keyCode(const char* name);
    void key(unsigned int code, bool down);
    void button(bool down);

    _XDisplay* display_;
};

} // namespace testsupport
