#pragma once

namespace platform {

class FakeAudioInput;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed.
class FakePlatform {
public:
    static FakePlatform& install();

    FakeAudioInput& audioInput() { return *audioInput_; }

private:
    FakeAudioInput* audioInput_ = nullptr;
};

} // namespace platform
