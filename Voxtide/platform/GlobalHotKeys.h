#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace platform {

// System-wide key combinations that reach this program whichever application is in front, with
// a pressed event and a released event each (a held combination gives one of each). The event
// handlers receive every event of every registered combination, identified by the number the
// combination was registered with.
//
// Threads: every member is called on the GUI thread, and handlers are called there too.
class GlobalHotKeys {
public:
    // Modifier masks of a combination.
    static constexpr std::uint32_t commandKey = 256;
    static constexpr std::uint32_t shiftKey = 512;
    static constexpr std::uint32_t optionKey = 2048;
    static constexpr std::uint32_t controlKey = 4096;

    // Status codes of the event handlers.
    static constexpr std::int32_t noError = 0;
    static constexpr std::int32_t parameterError = -50;
    static constexpr std::int32_t eventNotHandled = -9874;
    static constexpr std::int32_t parameterNotFound = -9870;

    struct HotKeyID {
        std::uint32_t signature = 0; // four characters, as chosen at registration
        std::uint32_t id = 0;
    };
    enum class EventKind : std::uint32_t { pressed = 5, released = 6 };
    struct Event {
        EventKind kind = EventKind::pressed;
        // The combination's identifier, or the status of failing to read it.
        std::expected<HotKeyID, std::int32_t> hotKeyID;
    };
    // Answers a status code (noError when the event was handled).
    using Handler = std::function<std::int32_t(const Event&)>;
    using Ref = std::uint64_t;

    virtual ~GlobalHotKeys() = default;

    // Adds handler for the events of every combination; none when it cannot be installed.
    virtual std::optional<Ref> installEventHandler(Handler handler) = 0;
    virtual void removeEventHandler(Ref handler) = 0;

    // Registers keyCode (platform::keycode) with exactly modifiers held; none when the desktop
    // refuses, for instance because another program holds the combination.
    virtual std::optional<Ref> registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
    virtual void unregisterHotKey(Ref hotKey) = 0;
};

} // namespace platform
