#pragma once

namespace platform {

class FakeDesktopAppearance;
class FakeFrontApplication;
class FakeKeyEventPoster;
class FakePasteboard;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    static FakePlatform& install();

    FakeDesktopAppearance& appearance() { return *appearance_; }
    FakeFrontApplication& frontApplication() { return *frontApplication_; }
    FakePasteboard& pasteboard() { return *pasteboard_; }
    FakeKeyEventPoster& keyEventPoster() { return *keyEventPoster_; }

private:
    FakeDesktopAppearance* appearance_ = nullptr;
    FakeFrontApplication* frontApplication_ = nullptr;
    FakePasteboard* pasteboard_ = nullptr;
    FakeKeyEventPoster* keyEventPoster_ = nullptr;
};

} // namespace platform
