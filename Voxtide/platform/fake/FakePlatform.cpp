#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"

#include <memory>

namespace platform {

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    auto audioInput = std::make_unique<FakeAudioInput>();
    platform.audioInput_ = audioInput.get();
    Service<AudioInput>::install(std::move(audioInput));
    return platform;
}

} // namespace platform
