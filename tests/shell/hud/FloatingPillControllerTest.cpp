/*
 * Tests FloatingPillController on the fake platform, with a manual clock standing in for the main
 * queue's timers. Delayed hides fire only when a test calls clock.advance, while fades, window
 * events and shape updates need the real event loop, so tests mix clock.advance with settle or
 * runEventLoopUntil. The tests cover the error pill's width and placement, the hide delays and
 * their cancelling, fading in and out, when frames are redrawn, the window's shape without a
 * compositing manager, and the window flags that keep focus elsewhere.
 */
#include "Voxtide/platform/fake/FakeDesktopCompositing.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/shell/OutlinePixels.h"
#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Members initialise in declaration order: platform first, then clock, then pill, which takes
// clock in its initializer.
class PillController : public testing::Test {
protected:
    // The fake platform is installed before the controller exists. If platform were declared below
    // pill, the controller would be built first.
    PillController()
        : platform(platform::FakePlatform::install())
    {
    }

    VoxtideHUDHostingView& panel() { return *pill.panel(); }
    bool isOnScreen() { return panel().isVisible(); }
    // Runs the real event loop for up to two seconds and returns false on timeout, so callers can
    // ASSERT on it.
    bool waitUntilOffScreen()
    {
        return testsupport::runEventLoopUntil([&] { return !isOnScreen(); }, 2s);
    }
    void settle(std::chrono::milliseconds time)
    {
        // The predicate is never true, so this always runs the event loop for the whole time.
        // Fades and window events move on, but the manual clock does not.
        testsupport::runEventLoopUntil([] { return false; }, time);
    }

    // Whether the window's shape is the capsule the pill draws now.
    bool isShapedLikeTheCapsule()
    {
        // Rasterises the outline the root view draws at the panel's current size. Requiring some
        // inside pixels keeps an outline that covers nothing from counting as a match.
        const OutlinePixels capsule(panel().rootView().outline(QRectF(QPointF(), QSizeF(panel().size()))), panel().size());
        return !capsule.inside.empty() && capsule.isShapeOf(panel().mask());
    }

    platform::FakePlatform& platform;
    // No delayed hide runs until the test calls advance, so hide delays can be stepped one
    // millisecond at a time.
    testsupport::ManualMainQueueClock clock;
    FloatingPillController pill { clock };
};

// One row per message: name becomes the test's suffix, and width is the expected panel width in
// pixels.
struct WidthCase {
    const char* name;
    QString message;
    int width;
};

class PillErrorWidth : public PillController, public testing::WithParamInterface<WidthCase> { };

TEST_P(PillErrorWidth, FitsTheMessageAndStaysCentredAboveTheBottom)
{
    const WidthCase& row = GetParam();
    // errorWidth is static, so it is checked on its own and again through the panel that showError
    // lays out.
    EXPECT_EQ(FloatingPillController::errorWidth(row.message), row.width);
    pill.showError(row.message);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel().geometry();
    EXPECT_EQ(frame.width(), row.width);
    // The height stays 38 whatever the message.
    EXPECT_EQ(frame.height(), 38);
    // The frame is centred in the available area to within half a pixel. For example, an available
    // width of 1920 and a frame of 264 put x at 828, whose centre is 960.
    EXPECT_NEAR(frame.x() + frame.width() / 2.0, visible.x() + visible.width() / 2.0, 0.5);
    // The bottom edge sits 64 pixels above the bottom of the available area, not of the full
    // screen.
    EXPECT_EQ(frame.y() + frame.height(), visible.y() + visible.height() - 64);
}

// The expected widths show a floor of 240, which both the empty and the 21-character messages get,
// and a cap of 560, already reached at 62 characters and kept at 100.
INSTANTIATE_TEST_SUITE_P(Messages, PillErrorWidth,
    testing::Values(WidthCase { "noTextField", QStringLiteral("No text field focused"), 240 },
        WidthCase { "couldNotStart", QStringLiteral("Could not start recording"), 264 },
        // 25 user-perceived characters, 26 code units: a letter with a combining accent counts once.
        WidthCase { "combiningAccent", QStringLiteral("Could not start recordine\u0301"), 264 },
        WidthCase { "sixtyTwo", QString(62, QLatin1Char('x')), 560 },
        WidthCase { "longer", QString(100, QLatin1Char('x')), 560 },
        WidthCase { "empty", QString(), 240 }),
    [](const testing::TestParamInfo<WidthCase>& row) { return std::string(row.param.name); });

// The 80-character error widens the panel first, so the check at 240 proves listening returns to
// the default width.
TEST_F(PillController, ShowsEachModeAtTheDefaultWidthInTheSamePlace)
{
    pill.showError(QString(80, QLatin1Char('x')));
    pill.showListening();
    EXPECT_EQ(panel().width(), 240);
    EXPECT_EQ(pill.stateHolder().mode(), PillStateHolder::Mode::listening());
    pill.showTranscribing();
    EXPECT_EQ(pill.stateHolder().mode(), PillStateHolder::Mode::transcribing());
    pill.showPasted();
    EXPECT_EQ(pill.stateHolder().mode(), PillStateHolder::Mode::pasted());
    EXPECT_EQ(panel().width(), 240);
    EXPECT_TRUE(isOnScreen());
}

// The pasted pill's delay is 1200ms. At 1199ms, even after 300ms of real event loop, it is still
// fully opaque.
TEST_F(PillController, HidesTheInsertedPillAfterItsDelay)
{
    pill.showPasted();
    clock.advance(1199ms);
    settle(300ms);
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(panel().opacity(), 1.0);
    // The last millisecond fires the hide, which starts a fade on the real event loop rather than
    // ordering the window out at once.
    clock.advance(1ms);
    EXPECT_TRUE(isOnScreen()); // fading out
    ASSERT_TRUE(waitUntilOffScreen());
    EXPECT_EQ(panel().opacity(), 0.0);
}

TEST_F(PillController, HidesTheErrorPillAfterItsDelay)
{
    pill.showError(QStringLiteral("No text field focused"));
    // The error pill's delay is 3000ms, which is longer than the pasted pill's.
    clock.advance(2999ms);
    settle(300ms);
    EXPECT_TRUE(isOnScreen());
    clock.advance(1ms);
    EXPECT_TRUE(waitUntilOffScreen());
}

// error picks which pill is shown, and before is how far its hide timer has run when the next show
// arrives.
struct CancelCase {
    const char* name;
    bool error;
    std::chrono::milliseconds before;
};

class PillPendingHide : public PillController, public testing::WithParamInterface<CancelCase> { };

TEST_P(PillPendingHide, IsCancelledByTheNextShow)
{
    const CancelCase& row = GetParam();
    if (row.error)
        pill.showError(QStringLiteral("No text field focused"));
    else
        pill.showPasted();
    clock.advance(row.before);
    pill.showListening();
    // No timer may be left pending, so the show cancelled the hide. The 10s advance then proves
    // that nothing fires late.
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(10s);
    settle(300ms);
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(panel().opacity(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Shows, PillPendingHide,
    testing::Values(CancelCase { "pastedThenListening", false, 500ms }, CancelCase { "errorThenListening", true, 1s }),
    [](const testing::TestParamInfo<CancelCase>& row) { return std::string(row.param.name); });

TEST_F(PillController, HidingAHiddenPillDoesNothing)
{
    pill.showTranscribing();
    pill.hide();
    ASSERT_TRUE(waitUntilOffScreen());
    // Back on screen at alpha 0 behind the controller's back: a hide must not order it out again.
    panel().show();
    // The controller already treats the pill as hidden, so this hide must neither fade it nor
    // order it out. The 400ms settle gives either the time to happen.
    pill.hide();
    settle(400ms);
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(panel().opacity(), 0.0);
}

// Transcribing comes back at full alpha at once, unlike listening, which fades in (see the next
// test).
TEST_F(PillController, TranscribingAfterAHideReappearsAtFullAlpha)
{
    pill.showListening();
    pill.hide();
    ASSERT_TRUE(waitUntilOffScreen());
    pill.showTranscribing();
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(panel().opacity(), 1.0);
}

TEST_F(PillController, ListeningAfterAHideFadesIn)
{
    pill.showTranscribing();
    pill.hide();
    ASSERT_TRUE(waitUntilOffScreen());
    pill.showListening();
    EXPECT_TRUE(isOnScreen());
    EXPECT_LT(panel().opacity(), 1.0);
    // The fade-in runs on the real event loop until the opacity reaches exactly 1.
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return panel().opacity() == 1.0; }, 2s));
}

TEST_F(PillController, AShowDuringTheFadeOutKeepsThePill)
{
    pill.showTranscribing();
    pill.hide();
    // The show arrives 100ms into the fade-out. It must stop the fade and bring the alpha back to
    // 1.
    settle(100ms);
    pill.showTranscribing();
    settle(400ms);
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(panel().opacity(), 1.0);
}

TEST_F(PillController, RedrawsFramesOnlyWhileSomethingMoves)
{
    // The phase is set before each show. Listening animates, but transcribing and hidden do not,
    // and a hide stops the animation even while the phase is still listening.
    pill.interaction().setPhase(VoxtideHUDInteraction::Phase::listening);
    pill.showListening();
    EXPECT_TRUE(panel().isAnimating());
    pill.interaction().setPhase(VoxtideHUDInteraction::Phase::transcribing);
    pill.showTranscribing();
    EXPECT_FALSE(panel().isAnimating());
    pill.interaction().setPhase(VoxtideHUDInteraction::Phase::hidden);
    pill.showPasted();
    EXPECT_FALSE(panel().isAnimating());
    pill.interaction().setPhase(VoxtideHUDInteraction::Phase::listening);
    pill.showListening();
    EXPECT_TRUE(panel().isAnimating());
    pill.hide();
    ASSERT_TRUE(waitUntilOffScreen());
    EXPECT_FALSE(panel().isAnimating());
}

TEST_F(PillController, WithoutACompositingManagerTheWindowHasTheShapeOfTheCapsuleInEveryState)
{
    platform.compositing().setCompositing(false);
    const std::vector<std::function<void()>> states {
        [&] { pill.showListening(); },
        [&] { pill.showError(QString(80, QLatin1Char('x'))); },
        [&] { pill.showPasted(); },
    };
    // This starts empty, so the first EXPECT_NE compares against nullopt and always passes.
    std::optional<QRect> previous;
    for (const auto& show : states) {
        show();
        // The window hears of its new size from the window system.
        EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return isShapedLikeTheCapsule(); }, 5s));
        // The error's width and the shorter "Inserted" each move the capsule's edges.
        EXPECT_NE(panel().mask().boundingRect(), previous);
        // Each state must change the mask's bounds from the previous one.
        previous = panel().mask().boundingRect();
    }
}

TEST_F(PillController, FollowsACompositingManagerThatStartsAndStops)
{
    pill.showListening();
    // While a compositing manager runs, the window has no mask.
    EXPECT_TRUE(panel().mask().isEmpty());
    platform.compositing().setCompositing(false);
    // No event loop runs here, so the shape is applied during setCompositing itself.
    EXPECT_TRUE(isShapedLikeTheCapsule());
    platform.compositing().setCompositing(true);
    EXPECT_TRUE(panel().mask().isEmpty());
}

TEST_F(PillController, NeverTakesTheFocus)
{
    const Qt::WindowFlags flags = panel().flags();
    // Tool, frameless, stays-on-top and no-focus flags all keep the pill from becoming the active
    // window.
    for (const Qt::WindowType flag : { Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus })
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    // _q_showWithoutActivating is the dynamic property Qt reads so that show() does not activate
    // the window.
    EXPECT_TRUE(panel().property("_q_showWithoutActivating").toBool());
    // An 8-bit alpha buffer gives the window per-pixel transparency.
    EXPECT_EQ(panel().format().alphaBufferSize(), 8);
}

} // namespace
