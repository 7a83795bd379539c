#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Watches the modifier keys (Shift, Control, Option, Command, Function) of the whole desktop and
// reports each change: the key that went down or up and the modifier flags held afterwards. A
// monitor sees either the changes made while another application has the keyboard, or those
// made while this one has it, so a pair of monitors sees every change once. Nothing is swallowed.
//
// Threads: every member is called on the GUI thread, and handlers are called there too.
class ModifierFlagsMonitor {
public:
    struct Event {
        std::uint16_t keyCode = 0; // platform::keycode of the key that changed
        std::uint64_t flags = 0;   // platform::modifierflag masks of every modifier held now
    };
    using Handler = std::function<void(const Event&)>;
    using Token = std::uint64_t;
    enum class Scope { otherApplications, thisApplication };

    virtual ~ModifierFlagsMonitor() = default;

    // Starts delivering the changes of scope to handler; none when the desktop refuses.
    virtual std::optional<Token> addMonitor(Scope scope, Handler handler) = 0;
    // Stops the monitor; an unknown token changes nothing.
    virtual void removeMonitor(Token token) = 0;
};

} // namespace platform
