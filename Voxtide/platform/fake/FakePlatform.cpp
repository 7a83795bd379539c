#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakeMotionPreference.h"

#include <memory>

namespace platform {

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    Service<EscapeKeyTap>::install(std::make_unique<FakeEscapeKeyTap>());
    Service<MotionPreference>::install(std::make_unique<FakeMotionPreference>());
    return platform;
}

FakeEscapeKeyTap& FakePlatform::escapeKeyTap()
{
    return static_cast<FakeEscapeKeyTap&>(Service<EscapeKeyTap>::get());
}

FakeMotionPreference& FakePlatform::motionPreference()
{
    return static_cast<FakeMotionPreference&>(Service<MotionPreference>::get());
}

} // namespace platform
