#pragma once

#include "Voxtide/platform/KeyEventPoster.h"

#include <functional>
#include <utility>
#include <vector>

namespace platform {

// Records the key events it is asked to post; every event can be made. The focus is in another
// program unless a test says it is in this one; then posted keys arrive when the test says.
class FakeKeyEventPoster final : public KeyEventPoster {
public:
    bool post(const KeyEvent& event) override
    {
        posted_.push_back(event);
        return true;
    }

    void whenReceivedHere(std::function<void()> onReceived) override
    {
        onReceived_ = focusIsHere ? std::move(onReceived) : std::function<void()>();
    }

    const std::vector<KeyEvent>& posted() const { return posted_; }
    // This program takes in the keys posted so far (when they came to it).
    void receive()
    {
        if (auto onReceived = std::exchange(onReceived_, {}))
            onReceived();
    }

    bool focusIsHere = false;

private:
    std::vector<KeyEvent> posted_;
    std::function<void()> onReceived_;
};

} // namespace platform
