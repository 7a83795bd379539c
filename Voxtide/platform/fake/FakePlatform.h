#pragma once

namespace platform {

class FakeDesktopAppearance;
class FakeFrontApplication;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    static FakePlatform& install();

    FakeDesktopAppearance& appearance() { return *appearance_; }
    FakeFrontApplication& frontApplication() { return *frontApplication_; }

private:
    FakeDesktopAppearance* appearance_ = nullptr;
    FakeFrontApplication* frontApplication_ = nullptr;
};

} // namespace platform
