#pragma once

#include "Voxtide/platform/GlobalHotKeys.h"

#include <map>
#include <memory>

struct _XDisplay;

namespace platform {

class X11EventConnection;

// Hot keys on X11: a passive grab of the key with its modifiers on the root window (Command is
// the Super key), also with Caps Lock and Num Lock, each alone and together, so those locks do not
// matter. The grabs live on this object's own X connection, read on the GUI thread, apart from the
// connection that watches modifiers. With detectable auto-repeat a held key sends no false
// releases, and repeated presses of a combination already down are dropped.
class X11GlobalHotKeys final : public GlobalHotKeys {
public:
    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;

    std::optional<Ref> installEventHandler(Handler handler) override;
    void removeEventHandler(Ref handler) override;
    std::optional<Ref> registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(Ref hotKey) override;

private:
    struct Grab {
        unsigned int xKeyCode = 0;
        unsigned int xModifiers = 0;
        HotKeyID id;
        bool isDown = false;
    };

    bool open();
    void setGrabbed(const Grab& grab, bool grabbed);
    void readEvents();
    void deliver(EventKind kind, HotKeyID id);

    std::unique_ptr<X11EventConnection> connection_;
    _XDisplay* display_ = nullptr; // the connection's, once open
    std::map<Ref, Handler> handlers_;
    std::map<Ref, Grab> grabs_;
    Ref nextRef_ = 1;
};

} // namespace platform
