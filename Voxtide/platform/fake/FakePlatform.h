#pragma once

namespace platform {

class FakeKeyEventPoster;
class FakePasteboard;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed; the accessors
// reach the installed fakes.
class FakePlatform {
public:
    static FakePlatform& install();

    FakePasteboard& pasteboard() { return *pasteboard_; }
    FakeKeyEventPoster& keyEventPoster() { return *keyEventPoster_; }

private:
    FakePasteboard* pasteboard_ = nullptr;
    FakeKeyEventPoster* keyEventPoster_ = nullptr;
};

} // namespace platform
