#pragma once

#include "Voxtide/platform/ModifierFlagsMonitor.h"

#include <map>
#include <utility>

namespace platform {

// Monitors that see only the modifier changes a test delivers.
class FakeModifierFlagsMonitor final : public ModifierFlagsMonitor {
public:
    std::optional<Token> addMonitor(Scope scope, Handler handler) override;
    void removeMonitor(Token token) override;

    // Hands the change to every monitor of scope, as the desktop would.
    void deliver(Scope scope, Event event);
    int monitorCount(Scope scope) const;

private:
    std::map<Token, std::pair<Scope, Handler>> monitors_;
    Token nextToken_ = 1;
};

} // namespace platform
