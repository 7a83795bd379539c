#include "Voxtide/platform/fake/FakePlatform.h"

namespace platform {

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    return platform;
}

} // namespace platform
