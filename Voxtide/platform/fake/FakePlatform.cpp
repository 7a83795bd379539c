#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakeMotionPreference.h"

#include <memory>

namespace platform {

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    auto appearance = std::make_unique<FakeDesktopAppearance>();
    platform.appearance = appearance.get();
    Service<DesktopAppearance>::install(std::move(appearance));
    auto escapeTap = std::make_unique<FakeEscapeKeyTap>();
    platform.escapeKeyTap = escapeTap.get();
    Service<EscapeKeyTap>::install(std::move(escapeTap));
    auto motion = std::make_unique<FakeMotionPreference>();
    platform.motionPreference = motion.get();
    Service<MotionPreference>::install(std::move(motion));
    return platform;
}

} // namespace platform
