#pragma once

#include "Voxtide/platform/GlobalHotKeys.h"

#include <map>
#include <vector>

namespace platform {

// Hot keys that fire only when a test delivers an event; registrations are recorded.
class FakeGlobalHotKeys final : public GlobalHotKeys {
public:
    struct Registration {
        std::uint16_t keyCode = 0;
        std::uint32_t modifiers = 0;
        HotKeyID id;
    };

    std::optional<Ref> installEventHandler(Handler handler) override;
    void removeEventHandler(Ref handler) override;
    std::optional<Ref> registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id) override;
    void unregisterHotKey(Ref hotKey) override;

    // Hands the event to every installed handler and answers their statuses in order.
    std::vector<std::int32_t> deliver(const Event& event);
    // Delivers kind for the registered combination numbered id, as a key press would; answers the
    // statuses, none at all when no such combination is registered.
    std::vector<std::int32_t> fire(std::uint32_t id, EventKind kind);

    std::vector<Registration> registrations() const;
    int handlerCount() const { return static_cast<int>(handlers_.size()); }

private:
    std::map<Ref, Handler> handlers_;
    std::map<Ref, Registration> registrations_;
    Ref nextRef_ = 1;
};

} // namespace platform
