#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"

#include <memory>

namespace platform {

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    auto appearance = std::make_unique<FakeDesktopAppearance>();
    platform.appearance = appearance.get();
    Service<DesktopAppearance>::install(std::move(appearance));
    return platform;
}

} // namespace platform
