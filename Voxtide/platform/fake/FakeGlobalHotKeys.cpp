/*
 * Keeps installed handlers and hot-key registrations in maps ordered by reference. A test can fire
 * a registered id through every handler and collect their statuses.
 */
#include "Voxtide/platform/fake/FakeGlobalHotKeys.h"

#include <algorithm>

namespace platform {

std::optional<GlobalHotKeys::Ref> FakeGlobalHotKeys::installEventHandler(Handler handler)
{
    // One counter numbers handlers and hot keys alike, starting at 1, so no reference is handed
    // out twice.
    const Ref ref = nextRef_++;
    handlers_.emplace(ref, std::move(handler));
    return ref;
}

void FakeGlobalHotKeys::removeEventHandler(Ref handler)
{
    handlers_.erase(handler);
}

std::optional<GlobalHotKeys::Ref> FakeGlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id)
{
    const Ref ref = nextRef_++;
    registrations_.emplace(ref, Registration { keyCode, modifiers, id });
    return ref;
}

void FakeGlobalHotKeys::unregisterHotKey(Ref hotKey)
{
    registrations_.erase(hotKey);
}

std::vector<std::int32_t> FakeGlobalHotKeys::deliver(const Event& event)
{
    // Handlers are copied first so that one may install or remove handlers while the event is
    // being delivered; they run in installation order.
    std::vector<Handler> handlers;
    for (const auto& entry : handlers_)
        handlers.push_back(entry.second);
    std::vector<std::int32_t> statuses;
    for (const Handler& handler : handlers)
        statuses.push_back(handler(event));
    return statuses;
}

std::vector<std::int32_t> FakeGlobalHotKeys::fire(std::uint32_t id, EventKind kind)
{
    // When several registrations share an id, the one registered first wins.
    const auto registration = std::ranges::find_if(registrations_, [id](const auto& entry) { return entry.second.id.id == id; });
    if (registration == registrations_.end())
        return {};
    return deliver(Event { kind, registration->second.id });
}

std::vector<FakeGlobalHotKeys::Registration> FakeGlobalHotKeys::registrations() const
{
    std::vector<Registration> all;
    for (const auto& entry : registrations_)
        all.push_back(entry.second);
    return all;
}

} // namespace platform
