#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakeFrontApplication.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakeMotionPreference.h"
#include "Voxtide/platform/fake/FakeKeyEventPoster.h"
#include "Voxtide/platform/fake/FakePasteboard.h"

#include <memory>

namespace platform {
namespace {

// Installs a fresh fake of Interface and answers it; the service owns it.
template <class Interface, class Fake>
Fake* installFake()
{
    auto fake = std::make_unique<Fake>();
    Fake* installed = fake.get();
    Service<Interface>::install(std::move(fake));
    return installed;
}

} // namespace

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    platform.audioInput_ = installFake<AudioInput, FakeAudioInput>();
    platform.appearance_ = installFake<DesktopAppearance, FakeDesktopAppearance>();
    platform.frontApplication_ = installFake<FrontApplication, FakeFrontApplication>();
    platform.escapeKeyTap_ = installFake<EscapeKeyTap, FakeEscapeKeyTap>();
    platform.motionPreference_ = installFake<MotionPreference, FakeMotionPreference>();
    platform.pasteboard_ = installFake<Pasteboard, FakePasteboard>();
    platform.keyEventPoster_ = installFake<KeyEventPoster, FakeKeyEventPoster>();
    return platform;
}

} // namespace platform
