/*
 * Tests HotKeyManager on the fake platform. A RecordingDelegate records the manager's start, stop
 * and openSettings calls. Temporary user defaults hold triggerKey, triggerMode and
 * onlyInTextInput. Fake modifier monitors, global hot keys, accessibility trust and a focused
 * element let each test deliver events and choose answers. Tables cover handleTrigger's decision,
 * modifier edge detection per trigger key, the onlyInTextInput rule and the text-input focus
 * check. Further tests cover hot key registration, the handler's status codes and posted work, a
 * released delegate and the accessibility prompt.
 */
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeFocusedElement.h"
#include "Voxtide/platform/fake/FakeGlobalHotKeys.h"
#include "Voxtide/platform/fake/FakeModifierFlagsMonitor.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/keys/HotKeyManager.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "tests/shell/keys/RecordingDelegate.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TemporaryUserDefaults.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using platform::FocusedElement;
using platform::GlobalHotKeys;
using platform::ModifierFlagsMonitor;
using Calls = std::vector<std::string>;
namespace keycode = platform::keycode;
namespace flag = platform::modifierflag;

namespace {

// Counted by exact text in the console capture, so it must match the manager's log line character
// for character.
constexpr auto refusalLine = "Ignored trigger: No text input currently focused.";

// Fills the Description positionally: role, selection, insertion point, then settable, where
// nullopt means the value's settability went unanswered.
FocusedElement::Description element(QString role, bool selection = false, bool insertionPoint = false,
    std::optional<bool> settable = std::nullopt)
{
    return { std::move(role), selection, insertionPoint, settable };
}

class HotKeyManagerTest : public testing::Test {
protected:
    // The delegate gets a raw pointer back to the manager that owns a reference to it, so it can
    // read or change the manager's state while recording calls.
    HotKeyManagerTest() { delegate->manager = &manager; }

    // The manager reads these keys from the store when events arrive, so a test can change them
    // between events.
    void setTrigger(const char* key, const char* mode)
    {
        defaults.store().set("triggerKey", key);
        defaults.store().set("triggerMode", mode);
    }
    void modifiers(std::uint16_t keyCode, std::uint64_t flags,
        ModifierFlagsMonitor::Scope scope = ModifierFlagsMonitor::Scope::otherApplications)
    {
        platform.modifierFlagsMonitor().deliver(scope, { keyCode, flags });
    }
    // Work the manager posted to the GUI thread runs on a later turn of its loop.
    static void runPostedWork() { QCoreApplication::processEvents(); }
    // Trust is set too, because untrusted accessibility lets a start through whatever the focused
    // element is (see the notTrusted row).
    void focusOn(FocusedElement::Description element)
    {
        platform.accessibilityTrust().trusted = true;
        platform.focusedElement().answer = std::move(element);
    }

    // Declared first because members are built in order: the fake platform and defaults exist
    // before the manager is constructed.
    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::TemporaryUserDefaults defaults;
    testsupport::ConsoleCapture console;
    // Held as a shared_ptr so a test can reset it and check that the manager then calls nothing.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    HotKeyManager manager { delegate };
};

struct DecisionCase {
    const char* name;
    bool isToggleMode;
    bool isDown;
    bool isRecording;
    Calls calls;
};

class TriggerDecision : public HotKeyManagerTest, public testing::WithParamInterface<DecisionCase> { };

TEST_P(TriggerDecision, FollowsTheModeEdgeAndRecordingState)
{
    const DecisionCase& row = GetParam();
    // isRecording is set directly, so each row tests the decision alone, without going through a
    // start first.
    manager.isRecording = row.isRecording;
    manager.handleTrigger(row.isDown, row.isToggleMode);
    EXPECT_EQ(delegate->calls, row.calls);
}

// Toggle mode acts only on key down: stop when recording, start otherwise. Hold mode starts on
// down when not recording and stops on up when recording. Every other combination makes no call.
INSTANTIATE_TEST_SUITE_P(Table, TriggerDecision,
    testing::Values(DecisionCase { "toggleDownRecording", true, true, true, { "stop" } },
        DecisionCase { "toggleDownIdle", true, true, false, { "start" } },
        DecisionCase { "toggleUpRecording", true, false, true, {} },
        DecisionCase { "toggleUpIdle", true, false, false, {} },
        DecisionCase { "holdDownIdleOrTranscribing", false, true, false, { "start" } },
        DecisionCase { "holdDownRecording", false, true, true, {} },
        DecisionCase { "holdUpRecording", false, false, true, { "stop" } },
        DecisionCase { "holdUpIdle", false, false, false, {} }),
    [](const auto& test) { return std::string(test.param.name); });

struct Change {
    std::uint16_t keyCode;
    std::uint64_t flags;
};

struct EdgeCase {
    const char* name;
    const char* triggerKey;
    std::vector<Change> changes;
    Calls calls;
};

class EdgeDetection : public HotKeyManagerTest, public testing::WithParamInterface<EdgeCase> { };

TEST_P(EdgeDetection, InHoldModeGivesTheseCalls)
{
    // The trigger is stored before startMonitoring, and every change goes through the
    // otherApplications monitor.
    setTrigger(GetParam().triggerKey, "hold");
    manager.startMonitoring();
    for (const Change& change : GetParam().changes)
        modifiers(change.keyCode, change.flags);
    EXPECT_EQ(delegate->calls, GetParam().calls);
}

// A press is the trigger's key code arriving with its flag newly set; a release is that flag
// clearing. Other keys changing while the trigger is held give nothing. A left key never counts as
// its right twin. An unrecognised stored key, including the capitalised RightOption, falls back to
// right Option. cmdShiftR takes no modifier events at all.
INSTANTIATE_TEST_SUITE_P(Table, EdgeDetection,
    testing::Values(
        EdgeCase { "fnDownUp", "fn", { { keycode::function, flag::function }, { keycode::function, 0 } }, { "start", "stop" } },
        EdgeCase { "fnHeldWhileShiftChanges", "fn",
            { { keycode::function, flag::function }, { keycode::shift, flag::function | flag::shift }, { keycode::shift, flag::function } },
            { "start" } },
        EdgeCase { "rightCommand", "rightCommand", { { keycode::rightCommand, flag::command }, { keycode::rightCommand, 0 } }, { "start", "stop" } },
        EdgeCase { "leftCommandIsNotRight", "rightCommand", { { keycode::command, flag::command }, { keycode::command, 0 } }, {} },
        EdgeCase { "rightOption", "rightOption", { { keycode::rightOption, flag::option }, { keycode::rightOption, 0 } }, { "start", "stop" } },
        EdgeCase { "leftOptionIsNotRight", "rightOption", { { keycode::option, flag::option }, { keycode::option, 0 } }, {} },
        // The left twin keeps the Option flag set: releasing the right key is no release, and the
        // next press of it is no press; only the last release (no flag left) stops.
        EdgeCase { "rightOptionWhileLeftHeld", "rightOption",
            { { keycode::option, flag::option }, { keycode::rightOption, flag::option }, { keycode::rightOption, flag::option },
                { keycode::option, 0 }, { keycode::rightOption, flag::option }, { keycode::rightOption, 0 } },
            { "start", "stop" } },
        EdgeCase { "unknownStoredKeyIsRightOption", "RightOption", { { keycode::rightOption, flag::option } }, { "start" } },
        EdgeCase { "emptyStoredKeyIsRightOption", "", { { keycode::rightOption, flag::option } }, { "start" } },
        EdgeCase { "cmdShiftRIgnoresModifiers", "cmdShiftR",
            { { keycode::rightOption, flag::option }, { keycode::function, flag::function }, { keycode::rightCommand, flag::command } }, {} }),
    [](const auto& test) { return std::string(test.param.name); });

// Both scopes feed the same detector. The toggle press starts and the toggle release is ignored.
// The mode then becomes hold, and the next press adds no call while the release stops. After
// stopMonitoring, a press reaches nobody, so the count stays at two.
TEST_F(HotKeyManagerTest, ModeIsReadAtEveryEventAndBothMonitorsDeliver)
{
    setTrigger("rightOption", "toggle");
    manager.startMonitoring();
    manager.startMonitoring(); // the old monitors go first
    EXPECT_EQ(platform.modifierFlagsMonitor().monitorCount(ModifierFlagsMonitor::Scope::otherApplications), 1);
    EXPECT_EQ(platform.modifierFlagsMonitor().monitorCount(ModifierFlagsMonitor::Scope::thisApplication), 1);
    modifiers(keycode::rightOption, flag::option);
    modifiers(keycode::rightOption, 0, ModifierFlagsMonitor::Scope::thisApplication);
    EXPECT_EQ(delegate->calls, Calls { "start" }) << "a toggle release does nothing";
    defaults.store().set("triggerMode", "hold");
    modifiers(keycode::rightOption, flag::option, ModifierFlagsMonitor::Scope::thisApplication);
    modifiers(keycode::rightOption, 0);
    EXPECT_EQ(delegate->calls, (Calls { "start", "stop" }));
    manager.stopMonitoring();
    modifiers(keycode::rightOption, flag::option);
    EXPECT_EQ(delegate->calls.size(), 2u);
}

// A refused start makes no delegate call, logs the line once and puts the shared pill into the
// error mode with this text.
TEST_F(HotKeyManagerTest, StartIsRefusedWithoutAFocusedTextInput)
{
    focusOn(element("", false, false, false));
    manager.handleTrigger(true, true);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(console.count(refusalLine), 1);
    EXPECT_EQ(FloatingPillController::shared().stateHolder().mode(), PillStateHolder::Mode::error("No text field focused"));
}

struct RuleCase {
    const char* name;
    QJsonValue onlyInTextInput; // undefined: not stored
    bool starts;
};

class TextFieldRule : public HotKeyManagerTest, public testing::WithParamInterface<RuleCase> { };

// Trust is on and a button-like element is focused, so the rule refuses unless it is off. Only a
// stored JSON boolean false turns it off. A missing key, true, the string "false" and the number 0
// all keep it on.
TEST_P(TextFieldRule, IsOffOnlyForAStoredBooleanFalse)
{
    focusOn(element("", false, false, false));
    if (!GetParam().onlyInTextInput.isUndefined())
        defaults.store().set("onlyInTextInput", GetParam().onlyInTextInput);
    manager.handleTrigger(true, false);
    EXPECT_EQ(delegate->calls, GetParam().starts ? Calls { "start" } : Calls {});
    EXPECT_EQ(console.count(refusalLine), GetParam().starts ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Values, TextFieldRule,
    testing::Values(RuleCase { "missing", QJsonValue(QJsonValue::Undefined), false }, RuleCase { "storedTrue", true, false },
        RuleCase { "storedFalse", false, true }, RuleCase { "textFalse", "false", false }, RuleCase { "number", 0, false }),
    [](const auto& test) { return std::string(test.param.name); });

struct FocusCase {
    const char* name;
    bool trusted;
    bool probeSucceeds;
    std::expected<FocusedElement::Description, FocusedElement::Failure> element;
    bool isTextInput;
};

class FocusCheck : public HotKeyManagerTest, public testing::WithParamInterface<FocusCase> { };

TEST_P(FocusCheck, Answers)
{
    const FocusCase& row = GetParam();
    platform.accessibilityTrust().trusted = row.trusted;
    platform.accessibilityTrust().probeSucceeds = row.probeSucceeds;
    platform.focusedElement().answer = row.element;
    EXPECT_EQ(HotKeyManager::isTextInputFocused(), row.isTextInput);
}

const FocusedElement::Description button = element("", false, false, false);

// When the focus cannot be known (not trusted, probe refused, service unavailable), the start goes
// through. No focused element refuses it. The listed roles pass, as does any role with a
// selection, an insertion point or a settable value. A bare element whose settability is
// unanswered counts as no text input, the same as the button.
INSTANTIATE_TEST_SUITE_P(Table, FocusCheck,
    testing::Values(FocusCase { "notTrusted", false, true, button, true },
        FocusCase { "probeRefused", true, false, button, true },
        FocusCase { "serviceUnavailable", true, true, std::unexpected(FocusedElement::Failure::serviceUnavailable), true },
        FocusCase { "nothingFocused", true, true, std::unexpected(FocusedElement::Failure::noFocusedElement), false },
        FocusCase { "textField", true, true, element("AXTextField"), true },
        FocusCase { "textArea", true, true, element("AXTextArea"), true },
        FocusCase { "comboBox", true, true, element("AXComboBox"), true },
        FocusCase { "searchField", true, true, element("AXSearchField"), true },
        FocusCase { "otherRoleWithSelection", true, true, element("AXWebArea", true), true },
        FocusCase { "insertionPoint", true, true, element("", false, true), true },
        FocusCase { "settableValue", true, true, element("", false, false, true), true },
        FocusCase { "unanswerableValue", true, true, element(""), false },
        FocusCase { "button", true, true, button, false }),
    [](const auto& test) { return std::string(test.param.name); });

// The settings hot key stays registered once whatever the trigger is. The dictation hot key is
// registered only while the trigger is cmdShiftR. The lambdas match each registration's key code,
// modifiers and identifier exactly.
TEST_F(HotKeyManagerTest, HotKeysFollowTheTriggerKeyAndSettingsStaysRegistered)
{
    using Registration = platform::FakeGlobalHotKeys::Registration;
    const auto registered = [&] { return platform.globalHotKeys().registrations(); };
    const auto isSettings = [](const Registration& r) {
        return r.keyCode == 43 && r.modifiers == 256 && r.id.signature == 0x51535345 && r.id.id == 2;
    };
    const auto isDictation = [](const Registration& r) {
        return r.keyCode == 15 && r.modifiers == 768 && r.id.signature == 0x51534449 && r.id.id == 1;
    };

    setTrigger("rightOption", "toggle");
    manager.registerHotKeys();
    ASSERT_EQ(registered().size(), 1u);
    EXPECT_TRUE(isSettings(registered()[0]));

    defaults.store().set("triggerKey", "cmdShiftR");
    NotificationCenter::defaultCenter().post(NotificationCenter::triggerSettingsDidChange);
    ASSERT_EQ(registered().size(), 2u);
    EXPECT_EQ(std::ranges::count_if(registered(), isDictation), 1);
    EXPECT_EQ(std::ranges::count_if(registered(), isSettings), 1) << "settings is registered once for the whole run";

    defaults.store().set("triggerKey", "fn");
    // A different notification name leaves the registrations alone, even though the stored key has
    // already changed to fn.
    NotificationCenter::defaultCenter().post("anotherNotification");
    EXPECT_EQ(registered().size(), 2u) << "only the trigger-settings notification re-registers";
    NotificationCenter::defaultCenter().post(NotificationCenter::triggerSettingsDidChange);
    ASSERT_EQ(registered().size(), 1u);
    EXPECT_TRUE(isSettings(registered()[0]));

    // Installing twice still leaves one handler. unregisterHotKeys removes both the registrations
    // and the handler.
    manager.installHotKeyHandler();
    manager.installHotKeyHandler();
    EXPECT_EQ(platform.globalHotKeys().handlerCount(), 1);
    manager.unregisterHotKeys();
    EXPECT_TRUE(registered().empty());
    EXPECT_EQ(platform.globalHotKeys().handlerCount(), 0);
}

// A null event or a null manager gives -50, and an unreadable identifier gives -9870. A released
// settings key and an unknown identifier both give -9874 and post nothing. A handled settings
// press returns 0 and posts openSettings for a later loop turn.
TEST_F(HotKeyManagerTest, HotKeyHandlerAnswersItsStatusCodes)
{
    using Kind = GlobalHotKeys::EventKind;
    const auto event = [](Kind kind, std::uint32_t id) { return GlobalHotKeys::Event { kind, GlobalHotKeys::HotKeyID { 0, id } }; };
    const GlobalHotKeys::Event unreadable { Kind::pressed, std::unexpected(GlobalHotKeys::parameterNotFound) };
    const auto pressed = event(Kind::pressed, 2);

    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(nullptr, &manager), -50);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&pressed, nullptr), -50);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&unreadable, &manager), -9870);
    const auto settingsReleased = event(Kind::released, 2);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&settingsReleased, &manager), -9874);
    const auto unknown = event(Kind::pressed, 3);
    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&unknown, &manager), -9874);
    runPostedWork();
    EXPECT_TRUE(delegate->calls.empty());

    EXPECT_EQ(HotKeyManager::handleHotKeyEvent(&pressed, &manager), 0);
    EXPECT_TRUE(delegate->calls.empty()) << "the settings window opens on a later turn";
    runPostedWork();
    EXPECT_EQ(delegate->calls, Calls { "openSettings" });
}

class DictationHotKey : public HotKeyManagerTest, public testing::WithParamInterface<std::pair<const char*, Calls>> { };

TEST_P(DictationHotKey, PressReleasePressGivesTheModesCalls)
{
    using Kind = GlobalHotKeys::EventKind;
    setTrigger("cmdShiftR", GetParam().first);
    manager.installHotKeyHandler();
    manager.registerHotKeys();
    auto& hotKeys = platform.globalHotKeys();
    // Posted work runs after each event, so the trigger from one event is handled before the next
    // arrives. Each fire returns the single handler's result of 0. Toggle gives start, nothing,
    // stop; hold gives start, stop, start.
    for (const Kind kind : { Kind::pressed, Kind::released, Kind::pressed }) {
        EXPECT_EQ(hotKeys.fire(HotKeyManager::dictationHotKeyID, kind), std::vector<std::int32_t> { 0 });
        runPostedWork();
    }
    EXPECT_EQ(delegate->calls, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Modes, DictationHotKey,
    testing::Values(std::pair("toggle", Calls { "start", "stop" }), std::pair("hold", Calls { "start", "stop", "start" })),
    [](const auto& test) { return std::string(test.param.first); });

TEST_F(HotKeyManagerTest, ADelegateThatIsGoneIsNotCalled)
{
    // With the delegate gone, neither an idle nor a recording trigger logs a refusal, and nothing
    // else can record a call.
    delegate.reset();
    manager.handleTrigger(true, true);
    manager.isRecording = true;
    manager.handleTrigger(true, true);
    EXPECT_EQ(console.count(refusalLine), 0);
}

TEST_F(HotKeyManagerTest, TrustedPromptRefreshesThePermissionsLater)
{
    platform.accessibilityTrust().trusted = true;
    // checkAccessibility(true) asks for the prompt on every call and returns the trust state. The
    // permissions refresh that follows a trusted answer lands on a later loop turn, hence the
    // wait.
    EXPECT_TRUE(HotKeyManager::checkAccessibility(true));
    EXPECT_EQ(platform.accessibilityTrust().promptRequests, 1);
    ASSERT_TRUE(testsupport::runEventLoopUntil([] { return PermissionsManager::shared().isAccessibilityWorking(); }));

    platform.accessibilityTrust().trusted = false;
    EXPECT_FALSE(HotKeyManager::checkAccessibility(true));
    EXPECT_EQ(platform.accessibilityTrust().promptRequests, 2);
}

} // namespace
