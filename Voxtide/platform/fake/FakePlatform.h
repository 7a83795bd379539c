#pragma once

namespace platform {

class FakeAccessibilityTrust;
class FakeFocusedElement;
class FakeGlobalHotKeys;
class FakeModifierFlagsMonitor;
class FakeToolRunner;
class FakeUrlOpener;

// An in-memory platform for tests: every capability records what it was asked to do and can be
// driven by the test. install() puts fresh ones in place of whatever was installed.
class FakePlatform {
public:
    static FakePlatform& install();

    // The installed fakes, to drive and inspect.
    FakeAccessibilityTrust& accessibilityTrust();
    FakeFocusedElement& focusedElement();
    FakeGlobalHotKeys& globalHotKeys();
    FakeModifierFlagsMonitor& modifierFlagsMonitor();
    FakeToolRunner& toolRunner();
    FakeUrlOpener& urlOpener();
};

} // namespace platform
