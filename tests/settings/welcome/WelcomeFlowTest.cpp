// The welcome flow: which steps it shows, how the user moves through them, the permission checks
// and the detection of a first dictation.
#include "Voxtide/platform/fake/FakeUrlOpener.h"
#include "Voxtide/settings/welcome/WelcomePermissionsIllustration.h"
#include "Voxtide/settings/welcome/WelcomeTryItIllustration.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideStepProgress.h"
#include "tests/settings/welcome/WelcomeFixture.h"
#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <chrono>

namespace {

using namespace welcometest;
using namespace std::chrono_literals;
using enum WelcomeStepKind;

// Any control that is not a push button reads as "badge", so a granted row can be told apart from
// a row that still offers an action.
QString controlText(VoxtideRow* row)
{
    auto* button = qobject_cast<QPushButton*>(row->control());
    return button != nullptr ? button->text() : QStringLiteral("badge");
}

// Only a fully granted start, with the microphone authorized and accessibility trusted, gives four
// steps. Any other microphone status, or missing accessibility, inserts the permissions step just
// before tryIt.
TEST_F(WelcomeTest, ShowsThePermissionsStepOnlyWhenAPermissionIsMissingAtOpen)
{
    struct Case {
        Status microphone;
        bool accessibility;
        std::vector<WelcomeStepKind> steps;
    };
    const std::vector<WelcomeStepKind> four{why, whereStep, how, tryIt};
    const std::vector<WelcomeStepKind> five{why, whereStep, how, permissions, tryIt};
    // Each case opens a new view after setting the permissions, because the step list is fixed
    // when the view opens.
    for (const Case& c : {
             Case{Status::authorized, true, four},
             Case{Status::authorized, false, five},
             Case{Status::denied, true, five},
             Case{Status::restricted, true, five},
             Case{Status::notDetermined, true, five},
         }) {
        setPermissions(c.microphone, c.accessibility);
        const auto view = makeView();
        // The streamed values name the failing case, since the case list has no labels of its own.
        EXPECT_EQ(view->steps(), c.steps) << int(c.microphone) << c.accessibility;
        // The caption's total comes from the step list, so five steps read "1 of 5" on the first
        // page.
        EXPECT_EQ(view->stepProgress()->caption(), QString("1 of %1").arg(c.steps.size()));
    }
}

// A later change in permissions updates what the view reports through refreshPermissions, but
// never adds or removes the permissions step.
TEST_F(WelcomeTest, KeepsItsStepsWhenAPermissionChangesLater)
{
    setPermissions(Status::authorized, true);
    const auto granted = makeView();
    setPermissions(Status::denied, false);
    granted->refreshPermissions();
    EXPECT_FALSE(granted->axGranted());
    EXPECT_EQ(granted->steps().size(), 4u);

    // This second view opens while both permissions are still missing, so it keeps five steps even
    // after both are granted.
    const auto missing = makeView();
    setPermissions(Status::authorized, true);
    missing->refreshPermissions();
    EXPECT_TRUE(missing->axGranted());
    EXPECT_EQ(missing->steps().size(), 5u);
}

TEST_F(WelcomeTest, WalksForwardAndBackAndFinishesWithSkipOnTheLastStep)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    const std::vector<QString> titles{"Give your hands a break.", "It lives in the system tray.",
        "One key, two ways to use it.", "Try it."};
    // Indices 0 to 3 cover the four steps of a fully granted start. The back button stays hidden
    // only on the first step, and the last step offers "Skip" in place of "Next".
    for (qsizetype index = 0; index < 4; ++index) {
        ASSERT_EQ(view->currentIndex(), index);
        EXPECT_EQ(view->stepTitle(), titles[std::size_t(index)]);
        EXPECT_EQ(view->backButton()->isVisible(), index >= 1);
        EXPECT_EQ(view->primaryButton()->text(), index < 3 ? "Next" : "Skip");
        EXPECT_EQ(view->stepProgress()->caption(), QString("%1 of 4").arg(index + 1));
        // The last step is not clicked here, because Skip there calls the close action.
        if (index < 3)
            view->primaryButton()->click();
    }
    // Going back from tryIt to how and then forward again does not close. The second click is
    // Skip: it calls the close action exactly once, and the view stays on tryIt, since hiding is
    // left to whoever owns the callback.
    view->backButton()->click();
    EXPECT_EQ(view->currentStep(), how);
    view->primaryButton()->click();
    EXPECT_EQ(closeCount, 0);
    view->primaryButton()->click();
    EXPECT_EQ(closeCount, 1);
    EXPECT_EQ(view->currentStep(), tryIt);
}

TEST_F(WelcomeTest, EscapeFinishesFromEveryStep)
{
    // Accessibility starts missing, so there are five steps. It is granted at index 3, the
    // permissions step, so that the primary button is enabled and the walk can go on.
    setPermissions(Status::authorized, false);
    const auto view = makeView();
    for (qsizetype index = 0; index < 5; ++index) {
        if (index == 3)
            setPermissions(Status::authorized, true);
        view->refreshPermissions();
        ASSERT_EQ(view->currentIndex(), index);
        // Escape calls the close action without moving off the current step, so the count grows by
        // one on each step while the index stays put.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        EXPECT_EQ(closeCount, index + 1);
        // The last step is left unclicked, because Skip there would call the close action a second
        // time.
        if (index < 4)
            view->primaryButton()->click();
    }
}

TEST_F(WelcomeTest, ThePermissionsStepHoldsTheUserUntilBothAreGranted)
{
    setPermissions(Status::notDetermined, false);
    const auto view = makeView();
    // Control+Return stands in for the primary button. While the button is disabled it does
    // nothing, so the step does not change.
    goTo(*view, permissions);
    EXPECT_EQ(view->primaryButton()->text(), "Next");
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    pressControlReturn(*view);
    EXPECT_EQ(view->currentStep(), permissions);

    // Granted in the desktop's settings: the poll notices within about a second.
    setPermissions(Status::authorized, false);
    // The wait gives the view's permission poll time to run, since nothing calls
    // refreshPermissions here.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return view->micStatus() == Status::authorized; }, 10s));
    // A microphone grant alone does not release the step; accessibility is still missing.
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    pressControlReturn(*view);
    EXPECT_EQ(view->currentStep(), permissions);
    setPermissions(Status::authorized, true);
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return view->primaryButton()->isEnabled(); }, 10s));
    EXPECT_EQ(view->stepBody(), "Both granted. You will not be asked again.");

    // Once both are granted, Control+Return moves on to tryIt. Pressed again there, it acts as
    // Skip and calls the close action.
    pressControlReturn(*view);
    EXPECT_EQ(view->currentStep(), tryIt);
    pressControlReturn(*view);
    EXPECT_EQ(closeCount, 1);
}

TEST_F(WelcomeTest, PollsThePermissionsOnlyWhileTheirStepShows)
{
    // A denied microphone adds the permissions step at index 3, so three clicks reach it. Polling
    // stays off on the steps before it.
    setPermissions(Status::denied, true);
    const auto view = makeView();
    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(view->isPollingPermissions()) << step;
        view->primaryButton()->click();
    }
    EXPECT_TRUE(view->isPollingPermissions());
    view->backButton()->click();
    EXPECT_FALSE(view->isPollingPermissions());

    // Coming back checks at once, before the first tick.
    setPermissions(Status::authorized, true);
    // The status is already authorized right after the click, with no event loop run, so entering
    // the step checks at once.
    view->primaryButton()->click();
    EXPECT_TRUE(view->isPollingPermissions());
    EXPECT_EQ(view->micStatus(), Status::authorized);
    view->primaryButton()->click();
    EXPECT_FALSE(view->isPollingPermissions());

    view->backButton()->click();
    EXPECT_TRUE(view->isPollingPermissions());
    // Hiding the view also stops the poll, even though the permissions step is still current.
    view->hide();
    EXPECT_FALSE(view->isPollingPermissions());
}

TEST_F(WelcomeTest, ChecksThePermissionsAgainOnActivationAndWhenTheGuideReportsAccess)
{
    setPermissions(Status::notDetermined, false);
    const auto view = makeView();
    setPermissions(Status::authorized, false);
    // The signal is emitted directly, as if the application had become active; the microphone
    // status is read again without waiting for the poll.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(view->micStatus(), Status::authorized);

    platform.accessibilityTrust().trusted = true;
    // Only the exact notification name triggers a check: another name leaves axGranted false even
    // though trust has already changed.
    NotificationCenter::defaultCenter().post("SomethingElse");
    EXPECT_FALSE(view->axGranted());
    NotificationCenter::defaultCenter().post("VoxtideAccessibilityGranted");
    EXPECT_TRUE(view->axGranted());
}

TEST_F(WelcomeTest, AnInsertedDictationTurnsSkipIntoDoneButTypingDoesNot)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, tryIt);
    auto* page = qobject_cast<WelcomeTryItIllustration*>(view->illustration());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return page->editor()->hasFocus(); }, 10s));
    // Typing into the field changes tryText but never counts as a dictation.
    QTest::keyClicks(page->editor(), "typed by hand");
    EXPECT_EQ(view->tryText(), "typed by hand");
    EXPECT_EQ(view->primaryButton()->text(), "Skip");

    // A dictation that was cancelled or yielded nothing only records and stops.
    DictationActivity::shared().setIsRecording(true);
    DictationActivity::shared().setIsRecording(false);
    EXPECT_EQ(view->primaryButton()->text(), "Skip");

    // The timestamp is set a second ahead, so it lies after the moment the view opened; only
    // insertions after opening turn Skip into Done.
    DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(view->primaryButton()->text(), "Done");
    EXPECT_EQ(view->stepBody(), "That is all there is. Voxtide stays in the system tray until you need it.");

    // Back and forth keeps it, and the typed text.
    view->backButton()->click();
    view->primaryButton()->click();
    EXPECT_EQ(view->primaryButton()->text(), "Done");
    // The illustration is looked up again after navigating, rather than reusing the pointer taken
    // before.
    page = qobject_cast<WelcomeTryItIllustration*>(view->illustration());
    EXPECT_EQ(page->editor()->toPlainText(), "typed by hand");
    view->primaryButton()->click();
    EXPECT_EQ(closeCount, 1);
}

TEST_F(WelcomeTest, ADictationInsertedOnAnEarlierStepAlreadyCounts)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, how);
    // This insertion happens after the view opened, on an earlier step, so tryIt shows Done as
    // soon as it appears.
    DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc());
    view->primaryButton()->click();
    EXPECT_EQ(view->currentStep(), tryIt);
    EXPECT_EQ(view->primaryButton()->text(), "Done");
}

TEST_F(WelcomeTest, AnInsertionBeforeTheViewOpenedDoesNotCount)
{
    // The insertion is recorded before makeView, so it is older than the view's opening and tryIt
    // keeps Skip.
    DictationActivity::shared().setLastInsertedAt(QDateTime::currentDateTimeUtc());
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, tryIt);
    EXPECT_EQ(view->primaryButton()->text(), "Skip");
}

TEST_F(WelcomeTest, TheTryItFieldTakesTheFocusShortlyAfterTheStepShows)
{
    setPermissions(Status::authorized, true);
    const auto view = makeView();
    goTo(*view, tryIt);
    auto* page = qobject_cast<WelcomeTryItIllustration*>(view->illustration());
    ASSERT_NE(page, nullptr);
    // Focus does not arrive in the same turn as the step change; it arrives later, through the
    // event loop.
    EXPECT_FALSE(page->editor()->hasFocus());
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return page->editor()->hasFocus(); }, 10s));
}

TEST_F(WelcomeTest, TheMicrophoneButtonAsksFirstAndLeadsToTheSettingsOnceRefused)
{
    setPermissions(Status::notDetermined, true);
    const auto view = makeView();
    goTo(*view, permissions);
    auto* page = qobject_cast<WelcomePermissionsIllustration*>(view->illustration());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(controlText(page->microphoneRow()), "Allow");
    // Allow queues one request on the fake microphone access and opens no address.
    qobject_cast<QPushButton*>(page->microphoneRow()->control())->click();
    ASSERT_EQ(platform.microphoneAccess().pending.size(), 1u);
    EXPECT_TRUE(platform.urlOpener().opened.isEmpty());

    // The answer refreshes on the next turn of the event loop, without waiting for the poll.
    platform.microphoneAccess().answerRequests(Status::denied);
    EXPECT_EQ(view->micStatus(), Status::notDetermined);
    // The status changes only after processEvents, so the answer is handled on a later turn of the
    // event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->micStatus(), Status::denied);
    ASSERT_EQ(controlText(page->microphoneRow()), "Open Sound Settings");

    // Once refused, the same row opens the microphone settings address and makes no new request.
    qobject_cast<QPushButton*>(page->microphoneRow()->control())->click();
    EXPECT_TRUE(platform.microphoneAccess().pending.empty());
    // The address the desktop's URL opener turns into the sound settings.
    EXPECT_EQ(platform.urlOpener().opened, QList<QUrl>{QUrl(platform::UrlOpener::microphoneSettingsAddress)});
}

TEST_F(WelcomeTest, TheAccessibilityButtonOpensTheGuideAndItsGrantShowsTheBadge)
{
    setPermissions(Status::authorized, false);
    const auto view = makeView();
    goTo(*view, permissions);
    auto* page = qobject_cast<WelcomePermissionsIllustration*>(view->illustration());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(controlText(page->accessibilityRow()), "Open System Settings");
    // The button shows the shared guide panel and also opens an address through the URL opener.
    qobject_cast<QPushButton*>(page->accessibilityRow()->control())->click();
    AccessibilityOverlayController& guide = AccessibilityOverlayController::shared();
    ASSERT_NE(guide.panel(), nullptr);
    EXPECT_TRUE(guide.panel()->isVisible());
    EXPECT_FALSE(platform.urlOpener().opened.isEmpty());

    platform.accessibilityTrust().trusted = true;
    // The poll turns the row into a non-button control once trust is granted. The microphone is
    // already authorized, so the primary button is enabled.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return controlText(page->accessibilityRow()) == "badge"; }, 10s));
    EXPECT_TRUE(view->primaryButton()->isEnabled());
    EXPECT_EQ(view->stepBody(), "Both granted. You will not be asked again.");
    // The controller is shared, so its panel is dismissed here and does not stay open into later
    // tests.
    guide.dismiss();
}

} // namespace
