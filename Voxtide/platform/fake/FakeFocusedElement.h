#pragma once

#include "Voxtide/platform/FocusedElement.h"

namespace platform {

// The focused element as the test describes it; nothing has the focus until then.
class FakeFocusedElement final : public FocusedElement {
public:
    std::expected<Description, Failure> describe() override { return answer; }

    std::expected<Description, Failure> answer = std::unexpected(Failure::noFocusedElement);
};

} // namespace platform
