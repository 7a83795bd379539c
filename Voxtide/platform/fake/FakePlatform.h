#pragma once

namespace platform {

class FakeAudioInput;
class FakeDesktopAppearance;
class FakeFrontApplication;
class FakeEscapeKeyTap;
class FakeMotionPreference;
class FakeKeyEventPoster;
class FakePasteboard;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    static FakePlatform& install();

    FakeAudioInput& audioInput() { return *audioInput_; }
    FakeDesktopAppearance& appearance() { return *appearance_; }
    FakeEscapeKeyTap& escapeKeyTap() { return *escapeKeyTap_; }
    FakeFrontApplication& frontApplication() { return *frontApplication_; }
    FakeMotionPreference& motionPreference() { return *motionPreference_; }
    FakePasteboard& pasteboard() { return *pasteboard_; }
    FakeKeyEventPoster& keyEventPoster() { return *keyEventPoster_; }

private:
    FakeAudioInput* audioInput_ = nullptr;
    FakeDesktopAppearance* appearance_ = nullptr;
    FakeEscapeKeyTap* escapeKeyTap_ = nullptr;
    FakeFrontApplication* frontApplication_ = nullptr;
    FakeMotionPreference* motionPreference_ = nullptr;
    FakePasteboard* pasteboard_ = nullptr;
    FakeKeyEventPoster* keyEventPoster_ = nullptr;
};

} // namespace platform
