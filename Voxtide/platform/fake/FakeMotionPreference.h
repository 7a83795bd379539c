#pragma once

#include "Voxtide/platform/MotionPreference.h"

namespace platform {

// A motion preference that tests set.
class FakeMotionPreference final : public MotionPreference {
public:
    bool prefersReducedMotion() override { return reducesMotion; }

    bool reducesMotion = false;
};

} // namespace platform
