/*
 * Exercises the guide controller's lifecycle using fake trust, compositing and URL opening, and a
 * manual clock that runs scheduled work only when advanced. The tests cover whether show opens the
 * settings pane, builds and fades in the panel, polls trust until a grant, posts one notification,
 * and closes after a delay or a three-minute timeout. A spy records every notification posted
 * during a test. clock.pendingCount tells whether the poll or timeout is still scheduled. Panel
 * placement and its shape without compositing are checked on their own.
 */
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakeDesktopCompositing.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/platform/fake/FakeUrlOpener.h"
#include "Voxtide/shell/NotificationCenter.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/shell/OutlinePixels.h"
#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Wrapped as QUrl so they compare directly with the fake opener's list of opened URLs.
const QUrl settingsPane(AccessibilityOverlayController::settingsPane);
const QUrl legacySettingsPane(AccessibilityOverlayController::legacySettingsPane);

class Guide : public testing::Test {
protected:
    // A grant needs both flags. The probe test below shows that trust alone, with a failing probe,
    // is not taken as a grant.
    void setAccess(bool trusted, bool probeSucceeds)
    {
        platform.accessibilityTrust().trusted = trusted;
        platform.accessibilityTrust().probeSucceeds = probeSucceeds;
    }
    void grant() { setAccess(true, true); }
    int grantNotifications() const
    {
        // Counts only the posts whose first argument is the grant notification's name; other
        // notifications are ignored.
        return static_cast<int>(std::ranges::count_if(posted, [](const QList<QVariant>& arguments) {
            return arguments.at(0).toString() == "VoxtideAccessibilityGranted";
        }));
    }
    bool isShowing() const { return guide.panel() != nullptr && guide.panel()->isVisible(); }
    bool waitUntilFadedIn()
    {
        return testsupport::runEventLoopUntil([&] { return isShowing() && guide.panel()->windowOpacity() >= 1; }, 5s);
    }
    bool waitUntilHidden()
    {
        return testsupport::runEventLoopUntil([&] { return guide.panel() == nullptr; }, 5s);
    }

    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::ManualMainQueueClock clock;
    AccessibilityOverlayController guide { clock };
    // Declared after the controller, so it records posts from the default centre for the whole
    // test.
    QSignalSpy posted { &NotificationCenter::defaultCenter(), &NotificationCenter::posted };
};

// Access is checked at once inside show: one change signal fires, no panel is built and nothing is
// scheduled. The pane is still opened. Since no poll runs, advancing 5 s posts no grant
// notification.
TEST_F(Guide, ShowWhileAccessWorksShowsNothingAndPostsNothing)
{
    grant();
    QSignalSpy granted(&guide, &AccessibilityOverlayController::isGrantedChanged);
    guide.show(true);
    EXPECT_TRUE(guide.isGranted());
    EXPECT_EQ(granted.count(), 1);
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_EQ(platform.urlOpener().opened, QList { settingsPane });
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(5s);
    EXPECT_EQ(grantNotifications(), 0);
}

// Without compositing, the panel's mask must match the bar's outline. Turning compositing on
// clears the mask, and turning it off again must restore the same shape.
TEST_F(Guide, WithoutACompositingManagerThePanelHasTheShapeOfTheBarWhileTheManagerIsAway)
{
    platform.compositing().setCompositing(false);
    guide.show(false);
    ASSERT_TRUE(isShowing());
    AccessibilityOverlayPanel& panel = *guide.panel();
    // The bar fills the panel, so its outline is in the panel's coordinates.
    const OutlinePixels bar(panel.findChild<AccessibilityOverlayBarView*>()->outline(), panel.size());
    ASSERT_FALSE(bar.inside.empty());
    EXPECT_TRUE(bar.isShapeOf(panel.mask()));
    platform.compositing().setCompositing(true);
    EXPECT_TRUE(panel.mask().isEmpty());
    platform.compositing().setCompositing(false);
    EXPECT_TRUE(bar.isShapeOf(panel.mask()));
}

TEST_F(Guide, ShowsTheFadingInPanelCentredBelowTheMiddle)
{
    guide.show(false);
    EXPECT_TRUE(platform.urlOpener().opened.isEmpty());
    EXPECT_FALSE(guide.isGranted());
    ASSERT_TRUE(isShowing());
    // Just after show the opacity is still below 1, which shows the panel fades in rather than
    // appearing at full opacity.
    EXPECT_LT(guide.panel()->windowOpacity(), 1.0);
    ASSERT_TRUE(waitUntilFadedIn());
    const QRect frame = guide.panel()->geometry();
    EXPECT_EQ(frame.size(), QSize(420, 72));
    EXPECT_EQ(frame.topLeft(), AccessibilityOverlayController::panelOrigin(QGuiApplication::primaryScreen()->availableGeometry()));
    const Qt::WindowFlags flags = guide.panel()->windowFlags();
    for (const Qt::WindowType flag : { Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus })
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(guide.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
}

struct PlacementCase {
    const char* name;
    QRect available;
    QPoint origin;
};

class GuidePlacement : public testing::TestWithParam<PlacementCase> { };

TEST_P(GuidePlacement, BottomEdgeBelowTheMiddleButAboveTheMargin)
{
    // The rows agree with centring the 420-wide panel and putting its bottom at the lesser of
    // middle + 240 and bottom − 60. For "offset", x = 1920 + (1280 − 420) / 2 = 2350. The middle
    // is 32 + 496 = 528, so the bottom is 768, which is under 964; the top is then 768 − 72 = 696.
    EXPECT_EQ(AccessibilityOverlayController::panelOrigin(GetParam().available), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(Screens, GuidePlacement,
    testing::Values(
        // Tall: the bottom edge 240 below the middle (540 + 240 = 780).
        PlacementCase { "tall", QRect(0, 0, 1920, 1080), QPoint(750, 708) },
        // Short: 240 below the middle would leave less than 60 to the bottom (400 - 60 = 340).
        PlacementCase { "short", QRect(0, 0, 640, 400), QPoint(110, 268) },
        // A panel at the top and a second screen to the right shift the usable area.
        PlacementCase { "offset", QRect(1920, 32, 1280, 992), QPoint(2350, 696) }),
    [](const testing::TestParamInfo<PlacementCase>& row) { return std::string(row.param.name); });

struct OpenerCase {
    const char* name;
    bool handled;
    QList<QUrl> opened;
};

class GuideSettingsPane : public Guide, public testing::WithParamInterface<OpenerCase> { };

TEST_P(GuideSettingsPane, FallsBackToTheLegacyPaneOnlyAfterARefusal)
{
    // A refused open must lead to the legacy pane; a handled one must open the new pane alone.
    platform.urlOpener().handled = GetParam().handled;
    guide.show(true);
    EXPECT_EQ(platform.urlOpener().opened, GetParam().opened);
    EXPECT_TRUE(isShowing()) << "a refused pane still shows the guide";
}

INSTANTIATE_TEST_SUITE_P(Opener, GuideSettingsPane,
    testing::Values(OpenerCase { "handled", true, { settingsPane } },
        OpenerCase { "refused", false, { settingsPane, legacySettingsPane } }),
    [](const testing::TestParamInfo<OpenerCase>& row) { return std::string(row.param.name); });

// The grant is seen on the first poll after it, within 500 ms. Exactly 1200 ms after that the
// dismissal begins: at 1199 ms the panel is still fully opaque, and 1 ms later it starts to go.
TEST_F(Guide, PostsOneNotificationPerGrantAndFadesOutAfterItsDelay)
{
    guide.show(true);
    clock.advance(2s);
    EXPECT_FALSE(guide.isGranted());
    grant();
    clock.advance(500ms);
    EXPECT_TRUE(guide.isGranted());
    EXPECT_EQ(grantNotifications(), 1);
    ASSERT_TRUE(waitUntilFadedIn());
    clock.advance(1199ms);
    EXPECT_EQ(grantNotifications(), 1) << "the poll stops at the grant";
    EXPECT_TRUE(isShowing());
    EXPECT_EQ(guide.panel()->windowOpacity(), 1.0);
    clock.advance(1ms);
    EXPECT_TRUE(waitUntilHidden());
    EXPECT_EQ(clock.pendingCount(), 0u) << "the dismissal cancels the timeout";
    EXPECT_EQ(grantNotifications(), 1);
}

TEST_F(Guide, ATrustedProcessWhoseProbeFailsIsNotGranted)
{
    // With trust set but the probe failing, 5 s of polling must neither grant nor post. The later
    // real grant proves the polling was not stopped.
    guide.show(false);
    setAccess(true, false);
    clock.advance(5s);
    EXPECT_FALSE(guide.isGranted());
    EXPECT_EQ(grantNotifications(), 0);
    EXPECT_TRUE(isShowing());
    grant();
    clock.advance(500ms);
    EXPECT_TRUE(guide.isGranted()) << "the poll went on";
}

TEST_F(Guide, ClosesAfterThreeMinutesWithoutAGrant)
{
    guide.show(false);
    // One millisecond short of 180 s the guide still shows; the final millisecond closes it and
    // leaves nothing scheduled.
    clock.advance(179'999ms);
    EXPECT_TRUE(isShowing());
    clock.advance(1ms);
    EXPECT_EQ(clock.pendingCount(), 0u) << "the poll stops with the timeout";
    EXPECT_TRUE(waitUntilHidden());
    EXPECT_EQ(grantNotifications(), 0);
}

TEST_F(Guide, ASecondShowKeepsTheFirstCount)
{
    guide.show(true);
    // The second show at 100 s does not restart the timeout, so 80 s more, 180 s in all, closes
    // the guide.
    clock.advance(100s);
    guide.show(true);
    EXPECT_EQ(platform.urlOpener().opened.size(), 2) << "the pane opens each time";
    clock.advance(80s);
    EXPECT_EQ(clock.pendingCount(), 0u) << "closed 180 s after the first show";
    EXPECT_TRUE(waitUntilHidden());
}

TEST_F(Guide, CloseBeforeAGrantStopsWatchingAndPostsNothing)
{
    guide.show(false);
    clock.advance(1s);
    // The dismissal removes the poll, so a grant that comes later is never seen, even 200 s on.
    guide.dismiss();
    EXPECT_EQ(clock.pendingCount(), 0u);
    grant();
    clock.advance(200s);
    EXPECT_FALSE(guide.isGranted());
    EXPECT_EQ(grantNotifications(), 0);
    EXPECT_TRUE(waitUntilHidden());
}

TEST_F(Guide, AShowDuringTheFadeOutKeepsItFading)
{
    guide.show(false);
    ASSERT_TRUE(waitUntilFadedIn());
    guide.dismiss();
    AccessibilityOverlayPanel* fading = guide.panel();
    // Showing while the panel fades out keeps the same panel and schedules nothing. Once it has
    // gone, a show builds a new one.
    guide.show(true);
    EXPECT_EQ(guide.panel(), fading) << "the fading panel is brought to the front, not rebuilt";
    EXPECT_EQ(clock.pendingCount(), 0u) << "no poll and no timeout are started again";
    EXPECT_TRUE(waitUntilHidden());
    guide.show(false);
    EXPECT_TRUE(isShowing()) << "a show once it has gone builds the guide anew";
}

TEST_F(Guide, AShowAfterAGrantProbesAfresh)
{
    guide.show(false);
    grant();
    clock.advance(500ms);
    clock.advance(1200ms);
    ASSERT_TRUE(waitUntilHidden());
    // After the first grant's guide has gone, trust is revoked. A new show must probe again rather
    // than reuse the earlier result.
    setAccess(false, false);
    guide.show(false);
    EXPECT_FALSE(guide.isGranted());
    EXPECT_TRUE(isShowing());
}

TEST_F(Guide, AnEarlierGrantsDismissalLeavesAGuideShownSince)
{
    guide.show(false);
    grant();
    clock.advance(500ms);
    guide.dismiss();
    ASSERT_TRUE(waitUntilHidden());
    setAccess(false, false);
    guide.show(false);
    ASSERT_TRUE(waitUntilFadedIn());
    // This is when the first grant's 1200 ms delay would have run out. Waiting two more fade
    // durations lets any stray fade-out show; the new guide must stay fully opaque.
    clock.advance(1200ms);
    testsupport::runEventLoopUntil([] { return false; }, 2 * AccessibilityOverlayController::fadeDuration);
    ASSERT_TRUE(isShowing());
    EXPECT_EQ(guide.panel()->windowOpacity(), 1.0);
}

TEST_F(Guide, DismissWithoutAPanelOnlyStopsTheTimers)
{
    guide.dismiss();
    EXPECT_EQ(guide.panel(), nullptr);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// A controller built without a clock schedules on real time, so the grant and the close are
// awaited with generous limits.
TEST(GuideOnTheSystemClock, SeesTheGrantAndGoesAway)
{
    auto& platform = platform::FakePlatform::install();
    AccessibilityOverlayController guide;
    guide.show(false);
    platform.accessibilityTrust().trusted = true;
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return guide.isGranted(); }, 10s));
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return guide.panel() == nullptr; }, 10s));
}

} // namespace
