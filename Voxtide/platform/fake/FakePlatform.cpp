#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeFocusedElement.h"
#include "Voxtide/platform/fake/FakeGlobalHotKeys.h"
#include "Voxtide/platform/fake/FakeModifierFlagsMonitor.h"
#include "Voxtide/platform/fake/FakeToolRunner.h"
#include "Voxtide/platform/fake/FakeUrlOpener.h"

#include <memory>

namespace platform {
namespace {

template <class Fake, class Interface>
Fake& installed()
{
    return static_cast<Fake&>(Service<Interface>::get());
}

} // namespace

FakePlatform& FakePlatform::install()
{
    static FakePlatform platform;
    Service<AccessibilityTrust>::install(std::make_unique<FakeAccessibilityTrust>());
    Service<FocusedElement>::install(std::make_unique<FakeFocusedElement>());
    Service<GlobalHotKeys>::install(std::make_unique<FakeGlobalHotKeys>());
    Service<ModifierFlagsMonitor>::install(std::make_unique<FakeModifierFlagsMonitor>());
    Service<ToolRunner>::install(std::make_unique<FakeToolRunner>());
    Service<UrlOpener>::install(std::make_unique<FakeUrlOpener>());
    return platform;
}

FakeAccessibilityTrust& FakePlatform::accessibilityTrust()
{
    return installed<FakeAccessibilityTrust, AccessibilityTrust>();
}

FakeFocusedElement& FakePlatform::focusedElement()
{
    return installed<FakeFocusedElement, FocusedElement>();
}

FakeGlobalHotKeys& FakePlatform::globalHotKeys()
{
    return installed<FakeGlobalHotKeys, GlobalHotKeys>();
}

FakeModifierFlagsMonitor& FakePlatform::modifierFlagsMonitor()
{
    return installed<FakeModifierFlagsMonitor, ModifierFlagsMonitor>();
}

FakeToolRunner& FakePlatform::toolRunner()
{
    return installed<FakeToolRunner, ToolRunner>();
}

FakeUrlOpener& FakePlatform::urlOpener()
{
    return installed<FakeUrlOpener, UrlOpener>();
}

} // namespace platform
