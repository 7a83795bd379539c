#pragma once

namespace platform {

class FakeDesktopAppearance;
class FakeEscapeKeyTap;
class FakeMotionPreference;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed.
class FakePlatform {
public:
    static FakePlatform& install();

    // The installed fakes; owned by their services.
    FakeDesktopAppearance* appearance = nullptr;
    FakeEscapeKeyTap* escapeKeyTap = nullptr;
    FakeMotionPreference* motionPreference = nullptr;
};

} // namespace platform
