/*
 * Stores monitors by token together with their scope, and hands a test's events to the monitors of
 * the matching scope in the order they were added.
 */
#include "Voxtide/platform/fake/FakeModifierFlagsMonitor.h"

#include <algorithm>
#include <vector>

namespace platform {

std::optional<ModifierFlagsMonitor::Token> FakeModifierFlagsMonitor::addMonitor(Scope scope, Handler handler)
{
    // Tokens start at 1 and are never reused, so removing a stale token erases nothing.
    const Token token = nextToken_++;
    monitors_.emplace(token, std::pair(scope, std::move(handler)));
    return token;
}

void FakeModifierFlagsMonitor::removeMonitor(Token token)
{
    monitors_.erase(token);
}

void FakeModifierFlagsMonitor::deliver(Scope scope, Event event)
{
    // A handler may add or remove monitors, so the ones to call are picked first.
    std::vector<Handler> handlers;
    for (const auto& [token, monitor] : monitors_) {
        if (monitor.first == scope)
            handlers.push_back(monitor.second);
    }
    for (const Handler& handler : handlers)
        handler(event);
}

int FakeModifierFlagsMonitor::monitorCount(Scope scope) const
{
    return static_cast<int>(std::ranges::count_if(monitors_, [scope](const auto& entry) { return entry.second.first == scope; }));
}

} // namespace platform
