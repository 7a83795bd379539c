// The dictation controller and the application frame on the fake platform.
#include "Voxtide/engine/DictationActivity.h"
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeAudioInput.h"
#include "Voxtide/platform/fake/FakeDesktopAppearance.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakeFocusedElement.h"
#include "Voxtide/platform/fake/FakeGlobalHotKeys.h"
#include "Voxtide/platform/fake/FakeKeyEventPoster.h"
#include "Voxtide/platform/fake/FakeModifierFlagsMonitor.h"
#include "Voxtide/platform/fake/FakeNamedSounds.h"
#include "Voxtide/platform/fake/FakePasteboard.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/AppDelegate.h"
#include "Voxtide/shell/HostWindow.h"
#include "Voxtide/shell/PermissionsManager.h"
#include "Voxtide/shell/TrayIdleIcon.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TemporaryUserDefaults.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using Phase = VoxtideHUDInteraction::Phase;
using Kind = PillStateHolder::Mode::Kind;
using testsupport::runEventLoopUntil;

namespace {

// The exact console line counted by ToggleStart: a refused toggle start must write it once, and a
// start that goes ahead must not write it at all.
constexpr auto noFieldLine = "Cannot start recording: No text input field focused.";

// Renders the icon at 18×18 and converts it to ARGB32 so that two icons compare by their pixels;
// QImage equality also compares the format, so both sides must be converted the same way.
QImage imageOf(const QIcon& icon)
{
    return icon.pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Members are built in declaration order and destroyed in reverse, so the fake platform, the
// settings store and the console capture exist before the delegate is created and outlive it. The
// two factories passed to AppDelegate::create count the settings views made and keep each welcome
// close callback, so tests can check window reuse and close the welcome as its own view would.
class AppDelegateTest : public testing::Test {
protected:
    AppDelegateTest()
    {
        // Gives the fake recorder a 16 kHz, one-channel input format before any test starts
        // recording, so every start in this fixture sees the same format.
        platform.audioInput().setInputFormat({16000.0, 1});
        // The pill starts every test hidden and idle; the controls are wired as at start-up.
        pill().interaction().setPhase(Phase::hidden);
        // Tests such as ThePillsFinishStopsAndItsCancelCancels and the Escape test call the pill's
        // handlers and the fake tap directly, so they rely on this wiring having been done before
        // each test body runs.
        delegate->wireCallbacks();
    }

    // The pill controller is shared by the whole process, so its state carries from one test to
    // the next unless the fixture's constructor resets it.
    static FloatingPillController& pill() { return FloatingPillController::shared(); }
    static VoxtideHUDInteraction& interaction() { return pill().interaction(); }
    static Kind pillMode() { return pill().stateHolder().mode().kind(); }
    QStringList sounds() const { return platform.sounds().played; }
    // Escape counts as armed only when the delegate's tap reports it and the fake tap is really
    // intercepting; a test fails if either one disagrees.
    bool isEscapeArmed() const { return delegate->escapeTap().isArmed() && platform.escapeKeyTap().isIntercepting(); }
    // Any key event posted through the fake poster counts as a paste, since a result is the only
    // thing in these tests that posts keys.
    bool postedPaste() const { return !platform.keyEventPoster().posted().empty(); }
    // Writes separators as "-" so that a whole menu compares as one QStringList, as in
    // TheMenuHoldsFiveEntriesInLinuxWords.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const QAction* action : delegate->statusMenu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }
    // Emitting aboutToShow stands in for the user opening the tray menu; MenuTitle shows that the
    // titles are brought up to date on this signal.
    void openMenu() const { emit delegate->statusMenu()->aboutToShow(); }
    // Starts and stops, and answers the generation the stop captured.
    std::int64_t startAndStop()
    {
        delegate->startRecording();
        delegate->stopRecording();
        return delegate->dictationGeneration();
    }

    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::TemporaryUserDefaults defaults;
    testsupport::ConsoleCapture console;
    // Counts calls to the settings factory, so a test can tell a reused window (still 1) from a
    // new one (2).
    int settingsViewsMade = 0;
    // Kept in the order the welcome views were made; calling one does what the view's own close
    // action would do.
    std::vector<std::function<void()>> welcomeCloseActions;
    std::shared_ptr<AppDelegate> delegate = AppDelegate::create(
        [this] {
            ++settingsViewsMade;
            return new QWidget;
        },
        [this](std::function<void()> onClose) {
            welcomeCloseActions.push_back(std::move(onClose));
            return new QWidget;
        });
};

// Start, stop, cancel and the result

TEST_F(AppDelegateTest, AStartListensCuesAndMeters)
{
    // Made first so that statusItem() exists and its icon can be checked against the recording
    // image below.
    delegate->setupStatusItem();
    delegate->startRecording();

    EXPECT_TRUE(delegate->isRecording());
    // The first start in a fresh fixture raises the generation from 0 to 1.
    EXPECT_EQ(delegate->dictationGeneration(), 1);
    EXPECT_TRUE(DictationActivity::shared().isRecording());
    EXPECT_TRUE(delegate->hotKeyManager().isRecording);
    EXPECT_EQ(sounds(), QStringList {"Pop"});
    EXPECT_EQ(imageOf(delegate->statusItem()->icon()), imageOf(VoxtideMenuBarIcon::recordingIcon()));
    EXPECT_EQ(interaction().phase(), Phase::listening);
    EXPECT_TRUE(isEscapeArmed());
    EXPECT_EQ(pillMode(), Kind::listening);
    ASSERT_NE(delegate->audioMeteringTimer(), nullptr);
    EXPECT_TRUE(delegate->audioMeteringTimer()->isActive());
    // A 33 ms interval gives about 30 metering ticks a second.
    EXPECT_EQ(delegate->audioMeteringTimer()->intervalAsDuration(), std::chrono::milliseconds(33));
}

TEST_F(AppDelegateTest, ASecondStartWhileListeningChangesNothing)
{
    // The second start while listening is ignored: the generation stays 1, the cue plays once and
    // the recorder is started only once.
    delegate->startRecording();
    delegate->startRecording();
    EXPECT_EQ(delegate->dictationGeneration(), 1);
    EXPECT_EQ(sounds(), QStringList {"Pop"});
    EXPECT_EQ(platform.audioInput().startCount(), 1);
}

TEST_F(AppDelegateTest, ARefusedStartShowsTheRecordersReasonAndChangesNothing)
{
    // With the fake recorder refusing, the generation stays 0, no cue plays, and the pill shows an
    // error message while its phase stays hidden.
    platform.audioInput().setStartError("the device is busy");
    delegate->startRecording();
    EXPECT_FALSE(delegate->isRecording());
    EXPECT_EQ(delegate->dictationGeneration(), 0);
    EXPECT_TRUE(sounds().isEmpty());
    EXPECT_EQ(pillMode(), Kind::error);
    EXPECT_FALSE(pill().stateHolder().mode().message().isEmpty());
    EXPECT_EQ(interaction().phase(), Phase::hidden);
}

// A stored value of nullopt leaves the triggerMode key absent; isToggleMode is the mode expected
// after the start.
struct ModeCase {
    std::optional<const char*> stored;
    bool isToggleMode;
};

class TriggerModeAtStart : public AppDelegateTest, public testing::WithParamInterface<ModeCase> { };

TEST_P(TriggerModeAtStart, OnlyExactlyHoldOffersNoFinish)
{
    // Sets the opposite mode first, so the check below proves the start chose the mode rather than
    // finding it already set.
    interaction().setIsToggleMode(!GetParam().isToggleMode);
    if (GetParam().stored)
        defaults.store().set("triggerMode", *GetParam().stored);
    delegate->startRecording();
    EXPECT_EQ(interaction().isToggleMode(), GetParam().isToggleMode);
}

// Only the exact text "hold" gives hold mode; "Hold" with a capital, "toggle" and a missing key
// all give toggle mode. Each case is named by its stored value, or "Missing".
INSTANTIATE_TEST_SUITE_P(Stored, TriggerModeAtStart,
    testing::Values(ModeCase {"hold", false}, ModeCase {"Hold", true}, ModeCase {"toggle", true}, ModeCase {std::nullopt, true}),
    [](const auto& each) { return std::string(each.param.stored.value_or("Missing")); });

TEST_F(AppDelegateTest, AStopCuesTranscribesAndTheEmptyResultHidesThePill)
{
    delegate->setupStatusItem();
    const QImage idle = imageOf(delegate->statusItem()->icon());
    // The cache key checks that the stop puts back the same idle icon object rather than drawing a
    // new one with equal pixels.
    const qint64 idleIcon = delegate->statusItem()->icon().cacheKey();
    delegate->startRecording();
    delegate->stopRecording();

    EXPECT_FALSE(delegate->isRecording());
    EXPECT_FALSE(DictationActivity::shared().isRecording());
    EXPECT_FALSE(delegate->hotKeyManager().isRecording);
    EXPECT_EQ(sounds(), (QStringList {"Pop", "Tink"}));
    EXPECT_EQ(imageOf(delegate->statusItem()->icon()), idle);
    EXPECT_EQ(delegate->statusItem()->icon().cacheKey(), idleIcon) << "the idle image was drawn again";
    EXPECT_EQ(delegate->audioMeteringTimer(), nullptr);
    EXPECT_EQ(interaction().phase(), Phase::transcribing);
    EXPECT_EQ(pillMode(), Kind::transcribing);
    EXPECT_TRUE(isEscapeArmed());

    // Nothing was said: the transcriber answers with no text.
    ASSERT_TRUE(runEventLoopUntil([&] { return interaction().phase() == Phase::hidden; }));
    EXPECT_FALSE(isEscapeArmed());
    EXPECT_FALSE(postedPaste());
}

TEST_F(AppDelegateTest, AResultPastesRecordsTheTimeAndShowsInserted)
{
    const auto generation = startAndStop();
    // Taken after the stop, so the insertion time recorded by the result must be at or after it.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    delegate->handleTranscriptionResult("Hello world.", generation);

    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_FALSE(isEscapeArmed());
    EXPECT_EQ(pillMode(), Kind::pasted);
    EXPECT_GE(DictationActivity::shared().lastInsertedAt(), before);
    // The paste keys are posted on a later turn of the event loop, so the test waits for them
    // instead of checking at once.
    ASSERT_TRUE(runEventLoopUntil([&] { return postedPaste(); }));
}

// No result at all and an empty string are both treated as nothing to insert.
class EmptyResult : public AppDelegateTest, public testing::WithParamInterface<std::optional<std::string>> { };

TEST_P(EmptyResult, HidesThePillAndPastesNothing)
{
    const QDateTime lastInsertedAt = DictationActivity::shared().lastInsertedAt();
    const auto generation = startAndStop();
    delegate->handleTranscriptionResult(GetParam(), generation);
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    // The mode stays as the stop left it: the pill hides without switching to a pasted or error
    // message.
    EXPECT_EQ(pillMode(), Kind::transcribing) << "hidden as it was, with no message";
    EXPECT_EQ(DictationActivity::shared().lastInsertedAt(), lastInsertedAt);
    // Gives any queued paste one turn to run, so the check below can see one if it had been
    // posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(postedPaste());
}

INSTANTIATE_TEST_SUITE_P(NoneOrEmpty, EmptyResult, testing::Values(std::nullopt, std::optional<std::string>("")));

TEST_F(AppDelegateTest, AResultThatFoundNoModelSaysSoInThePill)
{
    const QDateTime lastInsertedAt = DictationActivity::shared().lastInsertedAt();
    const auto generation = startAndStop();
    // The third argument is an error message; with no text it goes to the pill as an error, and
    // nothing is pasted.
    delegate->handleTranscriptionResult(std::nullopt, generation, "No speech model");
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_FALSE(isEscapeArmed());
    EXPECT_EQ(pillMode(), Kind::error);
    EXPECT_EQ(pill().stateHolder().mode().message(), "No speech model");
    EXPECT_EQ(DictationActivity::shared().lastInsertedAt(), lastInsertedAt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(postedPaste());
}

TEST_F(AppDelegateTest, ANewStartDropsTheEarlierResultEntirely)
{
    // The first dictation has generation 1; the next start raises it to 2, so the result for 1 is
    // stale and the pill stays in listening.
    const auto first = startAndStop();
    delegate->startRecording();
    delegate->handleTranscriptionResult("first", first);

    EXPECT_EQ(interaction().phase(), Phase::listening);
    EXPECT_EQ(pillMode(), Kind::listening);
    EXPECT_TRUE(isEscapeArmed());
    QCoreApplication::processEvents();
    EXPECT_FALSE(postedPaste());
}

TEST_F(AppDelegateTest, ACancelWhileTranscribingHidesAtOnceSilentlyAndDropsTheResult)
{
    const auto generation = startAndStop();
    // The cancel raises the generation by one, which makes the result captured by the stop stale;
    // no cue beyond the start's and stop's plays.
    delegate->cancelDictation();
    EXPECT_EQ(delegate->dictationGeneration(), generation + 1);
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_FALSE(isEscapeArmed());
    EXPECT_EQ(sounds(), (QStringList {"Pop", "Tink"}));

    delegate->handleTranscriptionResult("late", generation);
    QCoreApplication::processEvents();
    EXPECT_FALSE(postedPaste());
}

TEST_F(AppDelegateTest, ACancelWhileListeningDiscardsTheCapture)
{
    delegate->setupStatusItem();
    const QImage idle = imageOf(delegate->statusItem()->icon());
    delegate->startRecording();
    delegate->cancelDictation();

    // 2, because the start raised the generation to 1 and the cancel raised it again.
    EXPECT_EQ(delegate->dictationGeneration(), 2);
    EXPECT_FALSE(delegate->isRecording());
    EXPECT_FALSE(DictationActivity::shared().isRecording());
    EXPECT_FALSE(delegate->hotKeyManager().isRecording);
    EXPECT_EQ(delegate->audioMeteringTimer(), nullptr);
    EXPECT_FALSE(platform.audioInput().isRunning());
    EXPECT_EQ(imageOf(delegate->statusItem()->icon()), idle);
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_EQ(sounds(), QStringList {"Pop"});
}

TEST_F(AppDelegateTest, ACancelWhenHiddenLeavesTheCounter)
{
    // With nothing listening or transcribing, the cancel leaves the generation at 0.
    delegate->cancelDictation();
    EXPECT_EQ(delegate->dictationGeneration(), 0);
}

TEST_F(AppDelegateTest, AFailedStartWhileTranscribingKeepsThePendingResultValid)
{
    const auto generation = startAndStop();
    platform.audioInput().setStartError("gone");
    // The refused start does not raise the generation, so the result of the earlier stop is still
    // current and is pasted.
    delegate->startRecording();
    EXPECT_EQ(delegate->dictationGeneration(), generation);

    delegate->handleTranscriptionResult("kept", generation);
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_EQ(pillMode(), Kind::pasted);
}

TEST_F(AppDelegateTest, TheResultArrivesOnALaterTurnOfTheEventLoop)
{
    delegate->startRecording();
    delegate->stopRecording();
    // The stop returns with the pill transcribing; the empty result from the fake transcriber only
    // hides it on a later turn.
    EXPECT_EQ(interaction().phase(), Phase::transcribing);
    ASSERT_TRUE(runEventLoopUntil([&] { return interaction().phase() == Phase::hidden; }));
}

// The controls that reach the controller

TEST_F(AppDelegateTest, EscapeCancelsWhileListeningAndWhileTranscribing)
{
    // Runs once from listening and once from transcribing; the generation carries on from the
    // previous pass, so each pass checks a rise of one from its own starting value.
    for (const bool stopFirst : {false, true}) {
        delegate->startRecording();
        if (stopFirst)
            delegate->stopRecording();
        const auto before = delegate->dictationGeneration();
        EXPECT_EQ(platform.escapeKeyTap().press({platform::keycode::escape, 0}), std::optional<bool>(true));
        ASSERT_TRUE(runEventLoopUntil([&] { return interaction().phase() == Phase::hidden; }));
        EXPECT_EQ(delegate->dictationGeneration(), before + 1);
    }
}

TEST_F(AppDelegateTest, ThePillsFinishStopsAndItsCancelCancels)
{
    delegate->startRecording();
    // Finishing stops the recording and moves the pill to transcribing; cancelling then hides it
    // and raises the generation from 1 to 2.
    interaction().onFinish();
    EXPECT_EQ(interaction().phase(), Phase::transcribing);
    interaction().onCancel();
    EXPECT_EQ(interaction().phase(), Phase::hidden);
    EXPECT_EQ(delegate->dictationGeneration(), 2);
}

TEST_F(AppDelegateTest, TheEscapeTapIsInstalledAgainWhenTheApplicationBecomesActive)
{
    // After the tap is removed, an activation while the fake refuses installing leaves it
    // uninstalled, and the next activation installs it, so every activation tries again.
    delegate->escapeTap().uninstall();
    platform.escapeKeyTap().refusesInstall = true;
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(platform.escapeKeyTap().isInstalled());
    platform.escapeKeyTap().refusesInstall = false;
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(platform.escapeKeyTap().isInstalled());
}

// A missing onlyInTextInput leaves the key absent; isFieldFocused decides whether the fake reports
// a focused text field; starts is the expected outcome.
struct ToggleCase {
    const char* name;
    std::optional<QJsonValue> onlyInTextInput;
    bool isFieldFocused;
    bool starts;
};

class ToggleStart : public AppDelegateTest, public testing::WithParamInterface<ToggleCase> { };

TEST_P(ToggleStart, ChecksTheFocusedFieldUnlessTurnedOff)
{
    const ToggleCase& row = GetParam();
    if (row.onlyInTextInput)
        defaults.store().set("onlyInTextInput", *row.onlyInTextInput);
    // Trust is granted in every row, so only the focused element and the stored setting decide
    // whether the start goes ahead.
    platform.accessibilityTrust().trusted = true;
    if (row.isFieldFocused)
        platform.focusedElement().answer = platform::FocusedElement::Description {"AXTextField", false, false, std::nullopt};

    delegate->toggleRecording();
    EXPECT_EQ(delegate->isRecording(), row.starts);
    EXPECT_EQ(console.count(noFieldLine), row.starts ? 0 : 1);
    if (!row.starts) {
        EXPECT_EQ(pillMode(), Kind::error);
        EXPECT_EQ(pill().stateHolder().mode().message(), QStringLiteral("No text field focused"));
    }
}

// Only a stored boolean false turns the field check off; a missing key and the text "false" both
// leave it on, so with no field the start is refused.
INSTANTIATE_TEST_SUITE_P(Settings, ToggleStart,
    testing::Values(ToggleCase {"FieldFocused", std::nullopt, true, true}, ToggleCase {"NoField", std::nullopt, false, false},
        ToggleCase {"CheckOff", QJsonValue(false), false, true}, ToggleCase {"CheckOn", QJsonValue(true), false, false},
        ToggleCase {"TextFalseIsNoBoolean", QJsonValue("false"), false, false}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(AppDelegateTest, ToggleStopsWhileRecording)
{
    delegate->startRecording();
    // A toggle while recording stops, moving the pill to transcribing.
    delegate->toggleRecording();
    EXPECT_EQ(interaction().phase(), Phase::transcribing);
}

// A missing stored value leaves playAudioFeedback absent; plays is whether the start and stop cues
// are expected.
struct CueCase {
    const char* name;
    std::optional<QJsonValue> stored;
    bool plays;
};

class Cues : public AppDelegateTest, public testing::WithParamInterface<CueCase> { };

TEST_P(Cues, OnlyAStoredBooleanFalseSilencesThem)
{
    if (GetParam().stored)
        defaults.store().set("playAudioFeedback", *GetParam().stored);
    startAndStop();
    EXPECT_EQ(sounds(), (GetParam().plays ? QStringList {"Pop", "Tink"} : QStringList {}));
}

// Only a stored boolean false silences the cues; a missing key, true and the text "false" all play
// them.
INSTANTIATE_TEST_SUITE_P(Settings, Cues,
    testing::Values(CueCase {"Missing", std::nullopt, true}, CueCase {"True", QJsonValue(true), true},
        CueCase {"False", QJsonValue(false), false}, CueCase {"TextFalse", QJsonValue("false"), true}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(AppDelegateTest, AMissingCueIsSkippedSilently)
{
    // With no sound known to the fake, the start still records and no cue is played or counted.
    platform.sounds().known.clear();
    delegate->startRecording();
    EXPECT_TRUE(delegate->isRecording());
    EXPECT_TRUE(sounds().isEmpty());
}

TEST_F(AppDelegateTest, TheMeteringTickShowsTheRecordersLastLevel)
{
    delegate->startRecording();
    // Presets a level far from the expected one, so the wait below can only pass once a metering
    // tick has written a new level.
    pill().stateHolder().setAudioLevel(0.5);
    // A steady tone at RMS 0.1 (-20 dB) reads as level 0.6 once the converter has settled.
    const std::vector<float> tone(1024, 0.1f);
    // Eight buffers of 1024 samples, 8192 in all, about half a second at 16 kHz, let the level
    // settle; the wait allows a difference under 0.01 and up to five seconds.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(platform.audioInput().deliver(tone));
    ASSERT_TRUE(runEventLoopUntil([&] { return std::abs(pill().stateHolder().audioLevel() - 0.6) < 0.01; }, std::chrono::seconds(5)));
}

// The tray icon and its menu

TEST_F(AppDelegateTest, TheMenuHoldsFiveEntriesInLinuxWords)
{
    // Right Alt is the trigger key shown when none is stored, and "-" is the separator written by
    // menuTitles.
    delegate->setupStatusItem();
    EXPECT_EQ(menuTitles(), (QStringList {"Start Dictation (Right Alt)", "Settings... (Super+,)", "Show welcome", "-", "Quit"}));
}

struct TitleCase {
    const char* stored;
    const char* start;
    const char* stop;
};

class MenuTitle : public AppDelegateTest, public testing::WithParamInterface<TitleCase> { };

TEST_P(MenuTitle, FollowsTheTriggerKeyAndTheRecording)
{
    delegate->setupStatusItem();
    // Stored after the menu is set up, so the first title shows that each opening reads triggerKey
    // again; an unknown value falls back to Right Alt.
    defaults.store().set("triggerKey", GetParam().stored);
    openMenu();
    EXPECT_EQ(menuTitles().value(0), QString::fromUtf8(GetParam().start));
    delegate->startRecording();
    openMenu();
    EXPECT_EQ(menuTitles().value(0), QString::fromUtf8(GetParam().stop));
    delegate->stopRecording();
    openMenu();
    EXPECT_EQ(menuTitles().value(0), QString::fromUtf8(GetParam().start));
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuTitle,
    testing::Values(TitleCase {"cmdShiftR", "Start Dictation (Super+Shift+R)", "Stop Dictation (Super+Shift+R)"},
        TitleCase {"fn", "Start Dictation (Fn)", "Stop Dictation (Fn)"},
        TitleCase {"rightCommand", "Start Dictation (Right Super)", "Stop Dictation (Right Super)"},
        TitleCase {"unknown", "Start Dictation (Right Alt)", "Stop Dictation (Right Alt)"}),
    [](const auto& each) { return std::string(each.param.stored); });

TEST_F(AppDelegateTest, TheRepairEntryFollowsThePermissionPublishedBeforeTheOpening)
{
    delegate->setupStatusItem();
    // Previously granted but not trusted now counts as broken; the test waits until that state is
    // published before opening the menu.
    defaults.store().set(PermissionsManager::previouslyGrantedKey, true);
    platform.accessibilityTrust().trusted = false;
    PermissionsManager::shared().checkAccessibilityStatus();
    ASSERT_TRUE(runEventLoopUntil([] { return PermissionsManager::shared().isPermissionBroken(); }));

    // Opened twice and then given a turn of the event loop, after which the repair entry sits
    // second, with its tag as data, making six entries with the separator.
    openMenu();
    openMenu();
    QCoreApplication::processEvents();
    EXPECT_EQ(menuTitles(), (QStringList {"Start Dictation (Right Alt)", "Fix Broken Permissions", "Settings... (Super+,)",
                                "Show welcome", "-", "Quit"}));
    EXPECT_EQ(delegate->statusMenu()->actions().value(1)->data(), AppDelegate::fixBrokenPermissionsTag);

    platform.accessibilityTrust().trusted = true;
    openMenu(); // still shows the entry: the repaired state is published after this opening
    ASSERT_TRUE(runEventLoopUntil([] { return !PermissionsManager::shared().isPermissionBroken(); }));
    openMenu();
    // Once the repaired state is published, the next opening drops the entry, leaving the five
    // entries of a fresh menu.
    EXPECT_EQ(menuTitles().size(), 5);
}

TEST_F(AppDelegateTest, TheIdleKeycapIsDrawnInThePanelsTextColour)
{
    constexpr int side = 22;
    // For each panel shade, counts opaque pixels (alpha over 200) in the text colour and partly
    // transparent pixels in the opposite shade; lightness over 200 counts as light and under 55 as
    // dark.
    for (const bool isDark : {false, true}) {
        const QImage image = TrayIdleIcon::make(TrayIdleIcon::textColour(isDark)).pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(side, side));
        int textPixels = 0;
        int rimPixels = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                const bool isLight = pixel.lightness() > 200;
                const bool isDarkPixel = pixel.lightness() < 55;
                if (pixel.alpha() > 200)
                    textPixels += isDark ? isLight : isDarkPixel;
                else if (pixel.alpha() > 0)
                    rimPixels += isDark ? isDarkPixel : isLight;
            }
        // More than 20 of the 484 pixels must be in the text colour, and more than 10 must form
        // the rim.
        EXPECT_GT(textPixels, 20) << "the keycap in the text colour, dark panel: " << isDark;
        EXPECT_GT(rimPixels, 10) << "a faint rim of the other shade, dark panel: " << isDark;
    }
}

TEST_F(AppDelegateTest, TheIdleImageFollowsTheDesktopsAppearance)
{
    delegate->setupStatusItem();
    platform.appearance().setDark(true);
    // A dark desktop gives a white keycap and a light one a black keycap, matching TrayIdleIcon
    // drawn with those colours.
    EXPECT_EQ(imageOf(delegate->statusItem()->icon()), imageOf(TrayIdleIcon::make(Qt::white)));
    platform.appearance().setDark(false);
    EXPECT_EQ(imageOf(delegate->statusItem()->icon()), imageOf(TrayIdleIcon::make(Qt::black)));
}

TEST_F(AppDelegateTest, WithoutATrayHostOneLineSaysSoAndNamesTheSettingsKey)
{
    // Asserted first, since the count below only means something where no tray host is present.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    delegate->setupStatusItem();
    EXPECT_EQ(console.count(AppDelegate::noTrayLine), 1);
}

// Start-up, quit and the windows

TEST_F(AppDelegateTest, StartUpRegistersKeysPromptsAndShowsTheWelcome)
{
    delegate->applicationDidFinishLaunching();
    EXPECT_GT(platform.modifierFlagsMonitor().monitorCount(platform::ModifierFlagsMonitor::Scope::otherApplications), 0);
    EXPECT_EQ(platform.globalHotKeys().handlerCount(), 1);
    EXPECT_EQ(platform.globalHotKeys().registrations().size(), 1u);
    // Untrusted is the fake's default, so start-up writes the prompting line once and asks for the
    // prompt once.
    EXPECT_EQ(console.count("Accessibility permission not working yet. Prompting user..."), 1);
    EXPECT_EQ(platform.accessibilityTrust().promptRequests.load(), 1);
    EXPECT_TRUE(platform.escapeKeyTap().isInstalled());
    ASSERT_NE(delegate->welcomeWindow(), nullptr);
}

TEST_F(AppDelegateTest, StartUpWithWorkingAccessibilityAndASeenWelcomeIsQuiet)
{
    platform.accessibilityTrust().trusted = true;
    defaults.store().set("hasSeenWelcome", true);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(console.count("Accessibility permission not working yet. Prompting user..."), 0);
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
}

TEST_F(AppDelegateTest, QuitReleasesTheMonitorsAndHotKeysWhileListening)
{
    // Quitting while listening releases every monitor and hot key, yet leaves the recording flag
    // set and plays no stop cue.
    delegate->applicationDidFinishLaunching();
    delegate->startRecording();
    delegate->applicationWillTerminate();
    EXPECT_EQ(platform.modifierFlagsMonitor().monitorCount(platform::ModifierFlagsMonitor::Scope::otherApplications), 0);
    EXPECT_EQ(platform.modifierFlagsMonitor().monitorCount(platform::ModifierFlagsMonitor::Scope::thisApplication), 0);
    EXPECT_TRUE(platform.globalHotKeys().registrations().empty());
    EXPECT_EQ(platform.globalHotKeys().handlerCount(), 0);
    EXPECT_TRUE(delegate->isRecording());
    EXPECT_EQ(sounds(), QStringList {"Pop"});
}

TEST_F(AppDelegateTest, QuitTakesEveryWindowOffTheScreenAndDropsALateResult)
{
    delegate->applicationDidFinishLaunching();
    delegate->openSettingsWindow();
    const auto generation = startAndStop();
    // Counts visible top-level windows; before the quit the settings window and the pill must both
    // be among them.
    const auto shown = [] { return std::ranges::count_if(QGuiApplication::topLevelWindows(), &QWindow::isVisible); };
    ASSERT_GE(shown(), 2) << "the settings window and the pill";
    delegate->applicationWillTerminate();
    EXPECT_EQ(shown(), 0);

    delegate->handleTranscriptionResult("late", generation);
    QCoreApplication::processEvents();
    EXPECT_FALSE(postedPaste());
}

TEST_F(AppDelegateTest, ItsEndWaitsUntilThePreloadHasReadTheSettings)
{
    // The settings store ends after the delegate here, as in every test of this fixture.
    delegate->applicationDidFinishLaunching();
    // Destroying the delegate here must still let the model line reach the console, so the end
    // waits for the preload to read the settings.
    delegate.reset();
    EXPECT_THAT(console.lines(), testing::Contains(testing::StartsWith("Using selected model 'tiny'.")));
}

TEST_F(AppDelegateTest, OneSettingsWindowAtATimeMadeAnewAfterItCloses)
{
    delegate->openSettingsWindow();
    HostWindow* first = delegate->settingsWindow();
    ASSERT_NE(first, nullptr);
    delegate->openSettingsWindow();
    EXPECT_EQ(delegate->settingsWindow(), first);
    EXPECT_EQ(settingsViewsMade, 1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(first->isVisible());

    // Closing the window clears the delegate's pointer, so the next open calls the factory again
    // and the count reaches 2.
    first->close();
    EXPECT_EQ(delegate->settingsWindow(), nullptr);
    delegate->openSettingsWindow();
    EXPECT_EQ(settingsViewsMade, 2);
    EXPECT_NE(delegate->settingsWindow(), nullptr);
}

TEST_F(AppDelegateTest, TheWelcomeWindowIsCentredOnThePrimaryScreensAvailableArea)
{
    delegate->showWelcomeWindow();
    HostWindow* window = delegate->welcomeWindow();
    ASSERT_NE(window, nullptr);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // A 560×440 window centred on the available area: for an area of 1920×1040 at the origin it
    // lands at x 680 and y 300.
    EXPECT_EQ(window->geometry(),
        QRect(visible.x() + visible.width() / 2 - 280, visible.y() + visible.height() / 2 - 220, 560, 440));
    EXPECT_TRUE(window->windowTitle().isEmpty());
    // A second show reuses the open window, so the factory has still made only one view and kept
    // one close action.
    delegate->showWelcomeWindow();
    EXPECT_EQ(delegate->welcomeWindow(), window);
    EXPECT_EQ(welcomeCloseActions.size(), 1u);
}

class WelcomeClosing : public AppDelegateTest, public testing::WithParamInterface<bool> { };

// True closes through the view's own action and false through the window's close, as from the
// title bar; both store hasSeenWelcome as true.
TEST_P(WelcomeClosing, ByAnyMeansStoresThatItWasSeen)
{
    delegate->showWelcomeWindow();
    ASSERT_EQ(welcomeCloseActions.size(), 1u);
    if (GetParam())
        welcomeCloseActions.front()();
    else
        delegate->welcomeWindow()->close();
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
    EXPECT_EQ(defaults.store().boolValue("hasSeenWelcome"), true);
}

INSTANTIATE_TEST_SUITE_P(ViewsActionOrTitleBar, WelcomeClosing, testing::Bool());

TEST_F(AppDelegateTest, TheWindowsQtClosesForAQuitLeaveTheWelcomeUnseen)
{
    delegate->showWelcomeWindow();
    ASSERT_TRUE(delegate->welcomeWindow()->isVisible());
    // The application's quit, as the tray's "Quit" and the quit signals send it. It ends this test's
    // event loops: nothing after it waits for events.
    QEvent quit(QEvent::Quit);
    // The Quit event makes Qt close the windows itself; a close made this way leaves
    // hasSeenWelcome unset rather than false.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_EQ(delegate->welcomeWindow(), nullptr) << "Qt closed the window";
    EXPECT_EQ(defaults.store().boolValue("hasSeenWelcome"), std::nullopt);
}

TEST_F(AppDelegateTest, TheSettingsHotKeyOpensTheSettingsWindow)
{
    delegate->applicationDidFinishLaunching();
    // A pressed event on the settings hot key opens the window on a later turn of the event loop,
    // so the test waits for it.
    platform.globalHotKeys().fire(HotKeyManager::settingsHotKeyID, platform::GlobalHotKeys::EventKind::pressed);
    ASSERT_TRUE(runEventLoopUntil([&] { return delegate->settingsWindow() != nullptr; }));
}

} // namespace
