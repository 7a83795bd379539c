/*
 * Declares the test platform: a handle of non-owning pointers to the installed fakes, with one
 * accessor for each capability. Only the pointers appear here, so most fake types are only
 * forward-declared.
 */
#pragma once

#include "Voxtide/platform/fake/FakePasteboard.h"

namespace platform {

// Forward declarations are enough because the members are pointers and the accessors only form
// references. A test that calls members on a fake includes that fake's own header.
class FakeAudioInput;
class FakeAccessibilityTrust;
class FakeDesktopAppearance;
class FakeDesktopCompositing;
class FakeEscapeKeyTap;
class FakeFocusedElement;
class FakeFrontApplication;
class FakeGlobalHotKeys;
class FakeModifierFlagsMonitor;
class FakeMotionPreference;
class FakeNamedSounds;
class FakeKeyEventPoster;
class FakeMicrophoneAccess;
class FakeToolRunner;
class FakeUrlOpener;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    // Returns the one shared instance after replacing every installed fake with a fresh one.
    static FakePlatform& install();

    // The accessors dereference without checking. Only the object returned by install() has its
    // pointers set; any other FakePlatform still holds nullptr in every field.
    FakeAudioInput& audioInput() { return *audioInput_; }
    FakeAccessibilityTrust& accessibilityTrust() { return *accessibilityTrust_; }
    FakeDesktopAppearance& appearance() { return *appearance_; }
    FakeDesktopCompositing& compositing() { return *compositing_; }
    FakeEscapeKeyTap& escapeKeyTap() { return *escapeKeyTap_; }
    FakeFocusedElement& focusedElement() { return *focusedElement_; }
    FakeFrontApplication& frontApplication() { return *frontApplication_; }
    FakeGlobalHotKeys& globalHotKeys() { return *globalHotKeys_; }
    FakeModifierFlagsMonitor& modifierFlagsMonitor() { return *modifierFlagsMonitor_; }
    FakeMotionPreference& motionPreference() { return *motionPreference_; }
    FakeNamedSounds& sounds() { return *sounds_; }
    FakePasteboard& pasteboard() { return *pasteboard_; }
    FakePrimarySelection& primarySelection() { return *primarySelection_; }
    FakeKeyEventPoster& keyEventPoster() { return *keyEventPoster_; }
    FakeMicrophoneAccess& microphoneAccess() { return *microphoneAccess_; }
    FakeToolRunner& toolRunner() { return *toolRunner_; }
    FakeUrlOpener& urlOpener() { return *urlOpener_; }

private:
    // Non-owning pointers: each fake is owned by its Service. install() overwrites these fields on
    // every call.
    FakeAudioInput* audioInput_ = nullptr;
    FakeAccessibilityTrust* accessibilityTrust_ = nullptr;
    FakeDesktopAppearance* appearance_ = nullptr;
    FakeDesktopCompositing* compositing_ = nullptr;
    FakeEscapeKeyTap* escapeKeyTap_ = nullptr;
    FakeFocusedElement* focusedElement_ = nullptr;
    FakeFrontApplication* frontApplication_ = nullptr;
    FakeGlobalHotKeys* globalHotKeys_ = nullptr;
    FakeModifierFlagsMonitor* modifierFlagsMonitor_ = nullptr;
    FakeMotionPreference* motionPreference_ = nullptr;
    FakeNamedSounds* sounds_ = nullptr;
    FakePasteboard* pasteboard_ = nullptr;
    FakePrimarySelection* primarySelection_ = nullptr;
    FakeKeyEventPoster* keyEventPoster_ = nullptr;
    FakeMicrophoneAccess* microphoneAccess_ = nullptr;
    FakeToolRunner* toolRunner_ = nullptr;
    FakeUrlOpener* urlOpener_ = nullptr;
};

} // namespace platform
