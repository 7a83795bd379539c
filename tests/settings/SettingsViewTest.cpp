/*
 * Tests the settings view as a whole. This covers card and row order, the defaults shown for an
 * empty store, and the fallbacks for unknown stored values. It also covers writes and
 * notifications from the trigger key menu, the mode control and the switches, and the
 * accessibility row's three looks with its repair and guide. Controls are driven by real mouse
 * clicks at the spot each one accepts. The fake platform records the tool runs and opened URLs so
 * they can be checked. The parameterised suites derive from both SettingsTest and
 * WithParamInterface, so each row gets its own fixture.
 */
#include "Voxtide/platform/fake/FakeToolRunner.h"
#include "Voxtide/platform/fake/FakeUrlOpener.h"
#include "Voxtide/settings/AccessibilityControl.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/toolkit/VoxtideGroupCard.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "tests/settings/SettingsFixture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QStyle>
#include <QStyleOptionButton>

using namespace settingstest;

namespace {

// The defaults expected for these keys on an empty store are, in this order, true, true, true,
// false.
constexpr const char* booleanKeys[] = {"onlyInTextInput", "playAudioFeedback", "filterNoiseAndHallucinations", "cliMode"};

// Clicks the capsule of a switch, the only part that takes clicks.
void flip(QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    // The style is asked where it draws the indicator, so the click lands on the capsule whatever
    // the style's metrics are.
    const QRect capsule = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, capsule.center());
}

void clickSegment(VoxtideSegmentedControl& control, qsizetype index)
{
    // Segment 0 is hold and segment 1 is toggle, as the mode test below shows.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(index).center());
}

using SettingsViewTest = SettingsTest;

TEST_F(SettingsViewTest, ShowsThreeCardsOfRowsInOrder)
{
    open();
    QStringList cards;
    for (const VoxtideGroupCard* card : view->findChildren<VoxtideGroupCard*>())
        cards.append(card->title());
    EXPECT_EQ(cards, QStringList({"Shortcut", "Audio", "Permissions"}));
    QStringList rows;
    for (const VoxtideRow* row : view->findChildren<VoxtideRow*>())
        rows.append(row->name() + " | " + row->description());
    EXPECT_EQ(rows,
        QStringList({"Shortcut | The key that starts dictation.", "Mode | Tap once to start, tap again to finish.",
            "Only in text fields | Ignore the shortcut when the cursor isn't in one.",
            "Sounds | Play a cue on start and finish.", "Filter noise | Drop clicks, music and words nobody said.",
            "CLI mode | Always format output for terminals (strip trailing period, append space).",
            "Whisper model | Runs on this computer.",
            "Accessibility | Lets Voxtide find the text field and paste into it."}));
    // The window opens at a fixed width of 480.
    EXPECT_EQ(view->width(), 480);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Focus rests on the window itself rather than on any control.
    EXPECT_EQ(QApplication::focusWidget(), view.get()) << "no control shows its ring when the window opens";
    EXPECT_EQ(view->triggerKeyMenu()->menuTitles(), QStringList({"right Alt", "Fn", "right Super", "Super+Shift+R"}));
}

TEST_F(SettingsViewTest, AnEmptyStoreShowsTheDefaultsAndStaysEmpty)
{
    open();
    EXPECT_EQ(view->triggerKeyMenu()->label(), "right Alt");
    EXPECT_EQ(view->modeControl()->selection().toString(), "toggle");
    EXPECT_EQ(view->modeRow()->description(), "Tap once to start, tap again to finish.");
    const bool expected[] = {true, true, true, false};
    for (std::size_t i = 0; i < std::size(booleanKeys); ++i)
        EXPECT_EQ(view->toggle(booleanKeys[i])->isChecked(), expected[i]) << booleanKeys[i];
    // Opening with nothing stored must not write the defaults: every key stays undefined.
    for (const char* key : {"triggerKey", "triggerMode", "selectedModelName", "onlyInTextInput", "playAudioFeedback",
             "filterNoiseAndHallucinations", "cliMode"})
        EXPECT_TRUE(store().object(key).isUndefined()) << key << " was written without a pick";
}

struct FallbackCase {
    const char* name;
    QJsonValue triggerKey;
    QJsonValue triggerMode;
    QJsonValue boolean;
};

class Fallbacks : public SettingsTest, public testing::WithParamInterface<FallbackCase> { };

TEST_P(Fallbacks, UnknownStoredValuesShowTheirFallbackAndAreNotWrittenBack)
{
    const FallbackCase& row = GetParam();
    store().set("triggerKey", row.triggerKey);
    store().set("triggerMode", row.triggerMode);
    for (const char* key : booleanKeys)
        store().set(key, row.boolean);
    open();
    EXPECT_EQ(view->triggerKeyMenu()->label(), "right Alt");
    EXPECT_EQ(view->modeControl()->selection().toString(), "toggle");
    EXPECT_EQ(view->modeRow()->description(), "Tap once to start, tap again to finish.");
    // Stored values that are not real booleans fall back to the defaults instead of being
    // converted. In the "Unknown" row playAudioFeedback holds 0, yet its switch shows checked.
    EXPECT_TRUE(view->toggle("cliMode")->isChecked() == false && view->toggle("playAudioFeedback")->isChecked());
    EXPECT_EQ(store().object("triggerKey"), row.triggerKey);
    EXPECT_EQ(store().object("triggerMode"), row.triggerMode);
    for (const char* key : booleanKeys)
        EXPECT_EQ(store().object(key), row.boolean) << key;
}

// The rows cover wrong case, unknown names, empty strings and the wrong JSON types. The name field
// becomes each test's suffix.
INSTANTIATE_TEST_SUITE_P(StoredValues, Fallbacks,
    testing::Values(FallbackCase{"OtherCase", "RightOption", "Hold", "false"},
        FallbackCase{"Unknown", "leftShift", "press", 0}, FallbackCase{"Empty", "", "", ""},
        FallbackCase{"OtherTypes", 1, true, QJsonArray()}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsViewTest, EachPickedKeyIsStoredAndAnnouncedOncePerPickAfterTheWrite)
{
    open();
    QStringList seenByObserver;
    // This observer runs on each post and records the stored key at that moment. The sequence it
    // collects proves the store is written before the announcement.
    QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, view.get(),
        [&](const QString&) { seenByObserver.append(store().string("triggerKey").value_or("")); });
    const char* raw[] = {"rightOption", "fn", "rightCommand", "cmdShiftR"};
    const char* labels[] = {"right Alt", "Fn", "right Super", "Super+Shift+R"};
    // Index 3 is picked twice, to show that picking the current key again still stores it and
    // announces it once.
    for (qsizetype index : {3, 3, 1, 0, 2}) {
        notifications.clear();
        choose(*view->triggerKeyMenu(), index);
        EXPECT_EQ(store().string("triggerKey"), raw[index]);
        EXPECT_EQ(notifications, QStringList({"triggerSettingsDidChange"}));
        EXPECT_EQ(view->triggerKeyMenu()->label(), labels[index]);
    }
    EXPECT_EQ(seenByObserver, QStringList({"cmdShiftR", "cmdShiftR", "fn", "rightOption", "rightCommand"}));
}

TEST_F(SettingsViewTest, TheModeIsStoredSilentlyAndItsDescriptionFollowsAtOnce)
{
    open();
    clickSegment(*view->modeControl(), 0);
    EXPECT_EQ(store().string("triggerMode"), "hold");
    EXPECT_EQ(view->modeRow()->description(), "Hold the key while you talk.");
    EXPECT_EQ(view->modeControl()->selection().toString(), "hold");
    clickSegment(*view->modeControl(), 1);
    EXPECT_EQ(store().string("triggerMode"), "toggle");
    EXPECT_EQ(view->modeRow()->description(), "Tap once to start, tap again to finish.");
    // Neither mode changes nor switch flips post a notification.
    EXPECT_TRUE(notifications.isEmpty());
}

TEST_F(SettingsViewTest, EachSwitchStoresItsBooleanAndFollowsTheStore)
{
    open();
    for (const char* key : booleanKeys) {
        QCheckBox& box = *view->toggle(key);
        const bool before = box.isChecked();
        flip(box);
        EXPECT_EQ(store().boolValue(key), !before) << key;
        flip(box);
        EXPECT_EQ(store().boolValue(key), before) << key;
        // A write made straight to the store, not through the switch, must still update the
        // switch.
        store().set(key, !before);
        EXPECT_EQ(box.isChecked(), !before) << key << ": a write elsewhere shows";
    }
    EXPECT_TRUE(notifications.isEmpty());
}

struct AccessibilityCase {
    const char* name;
    bool trusted;
    bool previouslyGranted;
    AccessibilityControl::Look look;
};

class AccessibilityLooks : public SettingsTest, public testing::WithParamInterface<AccessibilityCase> { };

TEST_P(AccessibilityLooks, TheRowShowsTheBadgeOrOneOfTheTwoButtons)
{
    setAccessibility(GetParam().trusted, GetParam().previouslyGranted);
    open();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return view->accessibilityControl()->look() == GetParam().look; }));
    AccessibilityControl& control = *view->accessibilityControl();
    EXPECT_EQ(control.badge()->isVisibleTo(view.get()), GetParam().look == AccessibilityControl::Look::granted);
    EXPECT_EQ(control.fixButton()->isVisibleTo(view.get()), GetParam().look == AccessibilityControl::Look::broken);
    EXPECT_EQ(control.openButton()->isVisibleTo(view.get()), GetParam().look == AccessibilityControl::Look::notGranted);
}

// Trusted gives the badge. Untrusted but previously granted gives the fix button. Never granted
// gives the open button.
INSTANTIATE_TEST_SUITE_P(Permission, AccessibilityLooks,
    testing::Values(AccessibilityCase{"Working", true, false, AccessibilityControl::Look::granted},
        AccessibilityCase{"Broken", false, true, AccessibilityControl::Look::broken},
        AccessibilityCase{"NeverGranted", false, false, AccessibilityControl::Look::notGranted}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SettingsViewTest, TheRepairRunsAndTheRowShowsTheCheckThatFollows)
{
    setAccessibility(false, true);
    open();
    ASSERT_TRUE(testsupport::runEventLoopUntil(
        [&] { return view->accessibilityControl()->look() == AccessibilityControl::Look::broken; }));
    click(view->accessibilityControl()->fixButton());
    // The repair runs the tool once, with "reset" as its first argument, then checks trust again.
    // Trust is still false, so the look stays broken.
    ASSERT_EQ(platform.toolRunner().runs.size(), 1u);
    EXPECT_EQ(platform.toolRunner().runs[0].arguments.first(), "reset");
    EXPECT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::broken) << "the re-check still fails";

    platform.accessibilityTrust().trusted = true;
    // The second repair's check finds trust and switches to granted.
    click(view->accessibilityControl()->fixButton());
    EXPECT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::granted);
}

TEST_F(SettingsViewTest, OpeningTheSettingsShowsTheGuideAndAGrantShowsWithoutReopening)
{
    open();
    ASSERT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::notGranted);
    const qsizetype before = platform.urlOpener().opened.size();
    click(view->accessibilityControl()->openButton());
    // The click opens exactly one URL, the settings pane, and also shows the shared overlay guide.
    // The row stays unchanged until the grant notification is posted.
    ASSERT_EQ(platform.urlOpener().opened.size(), before + 1);
    EXPECT_EQ(platform.urlOpener().opened.last(), QUrl(AccessibilityOverlayController::settingsPane));
    AccessibilityOverlayController& guide = AccessibilityOverlayController::shared();
    EXPECT_TRUE(guide.panel() != nullptr && guide.panel()->isVisible()) << "the guide is shown";
    EXPECT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::notGranted);

    platform.accessibilityTrust().trusted = true;
    NotificationCenter::defaultCenter().post(AccessibilityOverlayController::accessibilityGranted);
    EXPECT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::granted);
    // The guide is shared, so it is dismissed here to keep it from staying open into later tests.
    guide.dismiss();
}

TEST_F(SettingsViewTest, ComingBackToTheProgramRefreshesTheRow)
{
    open();
    ASSERT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::notGranted);
    platform.accessibilityTrust().trusted = true;
    // Emitting the active-application signal makes the row check trust again without reopening the
    // view.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(view->accessibilityControl()->look(), AccessibilityControl::Look::granted);
}

} // namespace
