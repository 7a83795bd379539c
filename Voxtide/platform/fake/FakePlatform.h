#pragma once

namespace platform {

class FakeFrontApplication;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    static FakePlatform& install();

    FakeFrontApplication& frontApplication() { return *frontApplication_; }

private:
    FakeFrontApplication* frontApplication_ = nullptr;
};

} // namespace platform
