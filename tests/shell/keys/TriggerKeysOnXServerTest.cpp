// The trigger keys end to end on the session's X server: keys sent through XTest with exact key
// codes, seen by the real key watch and hot-key grabs, decided by the manager.
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/keys/HotKeyManager.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "tests/shell/keys/RecordingDelegate.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TemporaryUserDefaults.h"
#include "tests/support/XTestInput.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

namespace {

// Longer than the server's auto-repeat delay (about 660 ms), so a held key repeats.
constexpr auto beyondAutoRepeat = 1500ms;
// Time for calls that should not come to show up if they did.
constexpr auto settleTime = 300ms;

// Each test gets a fresh fixture, and its members are built in declaration order. The defaults
// exist before the manager, and the delegate exists before the manager takes it. The constructor
// then installs the Linux platform, turns off the text-input rule, links the delegate to the
// manager, and starts both the key watch and the hot-key handler, all before a test picks its
// trigger.
class TriggerKeysOnXServer : public testing::Test {
protected:
    TriggerKeysOnXServer()
    {
        EXPECT_EQ(platform::LinuxPlatform::install(), std::nullopt);
        // The focused-text-input rule has tests of its own; here every start goes through.
        defaults.store().set("onlyInTextInput", false);
        // Without this link the delegate would record calls but leave manager.isRecording
        // untouched, so the manager would never see the recording start or stop as it does under
        // the controller.
        delegate->manager = &manager;
        manager.startMonitoring();
        manager.installHotKeyHandler();
    }

    // Both settings are written before registerHotKeys runs, so the registration comes after the
    // new key and mode are stored.
    void useTrigger(const char* key, const char* mode)
    {
        defaults.store().set("triggerKey", key);
        defaults.store().set("triggerMode", mode);
        manager.registerHotKeys();
    }
    // The calls once at least count have come and nothing more followed.
    Calls callsAfter(std::size_t count)
    {
        // The first wait gives up after 10 s even if fewer than count calls came. The second wait
        // always runs the full settleTime because its condition never holds. A call arriving late
        // is therefore still in the result; for example, callsAfter(1) returning start and stop
        // fails the comparison.
        testsupport::runEventLoopUntil([&] { return delegate->calls.size() >= count; }, 10s);
        testsupport::runEventLoopUntil([] { return false; }, settleTime);
        return delegate->calls;
    }
    void tap(const char* key, const QStringList& modifiers = {}) { keys.tapKey(key, modifiers); }
    void press(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            keys.pressKey(name);
    }
    void release(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            keys.releaseKey(name);
    }

    testsupport::TemporaryUserDefaults defaults;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    HotKeyManager manager { delegate };
    testsupport::XTestInput keys;
};

// In hold mode the press alone gives start, and the release gives stop.
TEST_F(TriggerKeysOnXServer, RightAltHeldStartsAndReleasedStops)
{
    useTrigger("rightOption", "hold");
    press({ "Alt_R" });
    EXPECT_EQ(callsAfter(1), Calls { "start" });
    release({ "Alt_R" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

// In toggle mode, three taps mean three presses: start, stop, start. The releases add nothing,
// which is why the last wait is for three calls.
TEST_F(TriggerKeysOnXServer, RightAltTappedStartsTappedAgainStops)
{
    useTrigger("rightOption", "toggle");
    tap("Alt_R");
    EXPECT_EQ(callsAfter(1), Calls { "start" }) << "the release does nothing";
    tap("Alt_R");
    tap("Alt_R");
    EXPECT_EQ(callsAfter(3), (Calls { "start", "stop", "start" }));
}

TEST_F(TriggerKeysOnXServer, RightAltIsSeenWhileAnotherProgramHoldsTheKeyboard)
{
    useTrigger("rightOption", "toggle");
    // The grab is taken through the test's own input connection, so the key must still reach the
    // manager while another client holds the keyboard.
    ASSERT_TRUE(keys.grabKeyboard());
    tap("Alt_R");
    EXPECT_EQ(callsAfter(1), Calls { "start" });
    tap("Alt_R");
    keys.ungrabKeyboard();
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" })) << "the release of the first tap was missed";
}

// The Alt_L tap must add no call, so both expected calls come from the Alt_R tap.
TEST_F(TriggerKeysOnXServer, LeftAltDoesNothing)
{
    useTrigger("rightOption", "hold");
    tap("Alt_L");
    tap("Alt_R");
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

// Trace: pressing Alt_L then Alt_R gives start, and releasing Alt_R while Alt_L is held gives no
// stop. After Alt_L is released, pressing Alt_R again adds no start, and only its release gives
// stop, for two calls in all.
TEST_F(TriggerKeysOnXServer, RightAltReleasedWhileLeftAltHeldIsNoRelease)
{
    useTrigger("rightOption", "hold");
    press({ "Alt_L", "Alt_R" });
    release({ "Alt_R" });
    EXPECT_EQ(callsAfter(1), Calls { "start" });
    release({ "Alt_L" });
    press({ "Alt_R" }); // still "down" as far as the flags told: no new press
    release({ "Alt_R" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

TEST_F(TriggerKeysOnXServer, SuperShiftRInHoldMode)
{
    useTrigger("cmdShiftR", "hold");
    press({ "Super_L", "Shift_L", "r" });
    EXPECT_EQ(callsAfter(1), Calls { "start" });
    release({ "r", "Shift_L", "Super_L" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

TEST_F(TriggerKeysOnXServer, SuperShiftRInToggleMode)
{
    useTrigger("cmdShiftR", "toggle");
    tap("r", { "Super_L", "Shift_L" });
    EXPECT_EQ(callsAfter(1), Calls { "start" });
    tap("r", { "Super_L", "Shift_L" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

// The chord is held past the auto-repeat delay, so repeats arrive; in toggle mode any repeat
// counted as a press would add a stop. The mode is then switched to hold by the store alone,
// without registerHotKeys, and the second held chord must add exactly one stop.
TEST_F(TriggerKeysOnXServer, HeldSuperShiftRGivesOnePressAndOneRelease)
{
    useTrigger("cmdShiftR", "toggle");
    press({ "Super_L", "Shift_L", "r" });
    testsupport::runEventLoopUntil([] { return false; }, beyondAutoRepeat);
    release({ "r", "Shift_L", "Super_L" });
    EXPECT_EQ(callsAfter(1), Calls { "start" }) << "a repeated press would have stopped it";
    defaults.store().set("triggerMode", "hold");
    press({ "Super_L", "Shift_L", "r" });
    testsupport::runEventLoopUntil([] { return false; }, beyondAutoRepeat);
    release({ "r", "Shift_L", "Super_L" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "stop" }));
}

TEST_F(TriggerKeysOnXServer, SwitchingAwayFromSuperShiftRStopsItAtOnceWhileSuperCommaStays)
{
    useTrigger("cmdShiftR", "toggle");
    tap("r", { "Super_L", "Shift_L" });
    ASSERT_EQ(callsAfter(1), Calls { "start" });

    // Only the stored key changes here; the notification is what tells the manager. Afterwards the
    // Super+Shift+R tap must add no call, while Super+comma still gives openSettings.
    defaults.store().set("triggerKey", "fn");
    NotificationCenter::defaultCenter().post(NotificationCenter::triggerSettingsDidChange);
    tap("r", { "Super_L", "Shift_L" });
    tap("comma", { "Super_L" });
    EXPECT_EQ(callsAfter(2), (Calls { "start", "openSettings" }));
}

} // namespace
