#pragma once

#include "Voxtide/platform/KeyEventPoster.h"

#include <vector>

namespace platform {

// Records the key events it is asked to post; every event can be made.
class FakeKeyEventPoster final : public KeyEventPoster {
public:
    bool post(const KeyEvent& event) override
    {
        posted_.push_back(event);
        return true;
    }

    const std::vector<KeyEvent>& posted() const { return posted_; }

private:
    std::vector<KeyEvent> posted_;
};

} // namespace platform
