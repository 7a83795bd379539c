#pragma once

namespace platform {

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts all of them in place of whatever was installed.
class FakePlatform {
public:
    static FakePlatform& install();
};

} // namespace platform
