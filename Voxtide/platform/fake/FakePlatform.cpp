/*
 * Sets up an in-memory fake for each platform capability and keeps a pointer to each one so tests
 * can drive it. install() creates one fake per interface and hands it to
 * Service<Interface>::install, which takes ownership. It then stores the raw pointer in a single
 * function-local FakePlatform and returns that same object every time. Each call replaces every
 * fake and repoints all of the stored pointers.
 */
#include "Voxtide/platform/fake/FakePlatform.h"

#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakeDesktopCompositing.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakeFocusedElement.h"
#include "Voxtide/platform/fake/FakeFrontApplication.h"
#include "Voxtide/platform/fake/FakeGlobalHotKeys.h"
#include "Voxtide/platform/fake/FakeModifierFlagsMonitor.h"
#include "Voxtide/platform/fake/FakeMotionPreference.h"
#include "Voxtide/platform/fake/FakeNamedSounds.h"
#include "Voxtide/platform/fake/FakeKeyEventPoster.h"
#include "Voxtide/platform/fake/FakeMicrophoneAccess.h"
#include "Voxtide/platform/fake/FakePasteboard.h"
#include "Voxtide/platform/fake/FakeToolRunner.h"
#include "Voxtide/platform/fake/FakeUrlOpener.h"

#include <memory>

namespace platform {
namespace {

// Installs a fresh fake of Interface and answers it; the service owns it.
template <class Interface, class Fake>
Fake* installFake()
{
    // The raw pointer is read before the move, because after std::move the unique_ptr is null.
    auto fake = std::make_unique<Fake>();
    Fake* installed = fake.get();
    // Ownership passes to the service here. The pointer returned to the caller does not own the
    // fake.
    Service<Interface>::install(std::move(fake));
    return installed;
}

} // namespace

// Every call installs a complete new set of fakes. A FakeX& taken from an accessor before a later
// install() still refers to the earlier fake, not the new one.
FakePlatform& FakePlatform::install()
{
    // This is a function-local static, so every call returns the same object and C++ makes its
    // first initialisation thread-safe. Only its pointer fields change between calls.
    static FakePlatform platform;
    platform.audioInput_ = installFake<AudioInput, FakeAudioInput>();
    platform.accessibilityTrust_ = installFake<AccessibilityTrust, FakeAccessibilityTrust>();
    platform.appearance_ = installFake<DesktopAppearance, FakeDesktopAppearance>();
    platform.compositing_ = installFake<DesktopCompositing, FakeDesktopCompositing>();
    platform.escapeKeyTap_ = installFake<EscapeKeyTap, FakeEscapeKeyTap>();
    platform.focusedElement_ = installFake<FocusedElement, FakeFocusedElement>();
    platform.frontApplication_ = installFake<FrontApplication, FakeFrontApplication>();
    platform.globalHotKeys_ = installFake<GlobalHotKeys, FakeGlobalHotKeys>();
    platform.modifierFlagsMonitor_ = installFake<ModifierFlagsMonitor, FakeModifierFlagsMonitor>();
    platform.motionPreference_ = installFake<MotionPreference, FakeMotionPreference>();
    platform.sounds_ = installFake<NamedSounds, FakeNamedSounds>();
    platform.pasteboard_ = installFake<Pasteboard, FakePasteboard>();
    // FakePrimarySelection is not forward-declared in the header, so it has to come from the
    // included FakePasteboard.h.
    platform.primarySelection_ = installFake<PrimarySelection, FakePrimarySelection>();
    platform.keyEventPoster_ = installFake<KeyEventPoster, FakeKeyEventPoster>();
    platform.microphoneAccess_ = installFake<MicrophoneAccess, FakeMicrophoneAccess>();
    platform.toolRunner_ = installFake<ToolRunner, FakeToolRunner>();
    platform.urlOpener_ = installFake<UrlOpener, FakeUrlOpener>();
    return platform;
}

} // namespace platform
