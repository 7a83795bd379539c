#pragma once

namespace platform {

class FakeEscapeKeyTap;
class FakeMotionPreference;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed.
class FakePlatform {
public:
    static FakePlatform& install();

    // The installed fakes, to drive and inspect.
    FakeEscapeKeyTap& escapeKeyTap();
    FakeMotionPreference& motionPreference();
};

} // namespace platform
