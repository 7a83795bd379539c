#pragma once

#include "Voxtide/platform/ModifierFlagsMonitor.h"

#include <map>
#include <memory>
#include <utility>

struct _XDisplay;

namespace platform {

class X11EventConnection;

// Modifier changes on X11: XInput2 raw key events on the root window, which the server sends for
// every key whichever client has the focus or holds a grab. The connection is this monitor's own
// and never grabs (a grabbing connection gets no raw release for the grabbed key); it is read on
// the GUI thread. A change counts as this application's while one of its windows has the focus.
class X11ModifierFlagsMonitor final : public ModifierFlagsMonitor {
public:
    X11ModifierFlagsMonitor();
    ~X11ModifierFlagsMonitor() override;

    std::optional<Token> addMonitor(Scope scope, Handler handler) override;
    void removeMonitor(Token token) override;

private:
    struct Key {
        std::uint16_t keyCode;
        std::uint64_t flag;
    };

    bool open();
    void close();
    void readEvents();
    void handleRawKey(unsigned int xKeyCode, bool down);
    std::optional<Key> translate(unsigned int xKeyCode) const;

    std::unique_ptr<X11EventConnection> connection_;
    _XDisplay* display_ = nullptr; // the connection's, while open
    int xinputOpcode_ = 0;
    std::map<Token, std::pair<Scope, Handler>> monitors_;
    std::map<unsigned int, Key> held_; // by X key code
    Token nextToken_ = 1;
};

} // namespace platform
