/*
 * Tests the pieces the pill draws with and how it is exposed: the level bars' heights over time,
 * the label's size with and without an action word, the dot's breathing under the motion
 * preference, the accessibility tree and roles, and painted pictures of each mode. The fixtures
 * install the fake platform. Where an interaction is involved, a manual clock drives its
 * cancel-arming delay. PillPictures paints a bare FloatingPillView over a state holder and
 * interaction that the test sets directly, without a controller, and saves each picture under
 * VOXTIDE_PICTURES_DIR.
 */
#include "Voxtide/platform/fake/FakeMotionPreference.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/FloatingPillView.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"
#include "Voxtide/shell/hud/VoxtideHUDLabel.h"
#include "Voxtide/shell/hud/VoxtideHUDLevelBars.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/support/EventLoop.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace std::chrono_literals;
using Phase = VoxtideHUDInteraction::Phase;

namespace {

// Times that sample the bars' ripple across more than one cycle.
std::vector<double> sampleTimes()
{
    // Gives 400 samples 0.0137s apart, covering about 5.5 seconds, from a large starting time as a
    // running clock would have.
    std::vector<double> times;
    for (int step = 0; step < 400; ++step)
        times.push_back(800000000.0 + step * 0.0137);
    return times;
}

TEST(LevelBars, RippleBetweenFourAndTenPointsAtSilence)
{
    for (const double t : sampleTimes()) {
        for (int bar = 0; bar < 5; ++bar) {
            const double height = VoxtideHUDLevelBars::barHeight(bar, t, 0);
            EXPECT_GE(height, 4.0);
            EXPECT_LE(height, 10.0);
        }
    }
    for (int bar = 0; bar < 5; ++bar) {
        // Where the sine term is -1 and where it is 1.
        const double trough = (-std::numbers::pi / 2 - 1.1 * bar) / 6;
        const double crest = (std::numbers::pi / 2 - 1.1 * bar) / 6;
        EXPECT_NEAR(VoxtideHUDLevelBars::barHeight(bar, trough, 0), 4.0, 1e-9);
        EXPECT_NEAR(VoxtideHUDLevelBars::barHeight(bar, crest, 0), 10.0, 1e-9);
    }
}

TEST(LevelBars, ReachTheCeilingFromTheMiddleAtFullLevel)
{
    for (const double t : sampleTimes()) {
        // At full level, the middle bar stays at the 20-point ceiling at every sampled time.
        EXPECT_DOUBLE_EQ(VoxtideHUDLevelBars::barHeight(2, t, 1), 20.0);
        const double first = VoxtideHUDLevelBars::barHeight(0, t, 1);
        // Bar 0 keeps within a 6-point band from 12.4 to 18.4, and bar 4 keeps within 11.0 to
        // 17.0.
        EXPECT_GE(first, 12.4 - 1e-9);
        EXPECT_LE(first, 18.4 + 1e-9);
        const double last = VoxtideHUDLevelBars::barHeight(4, t, 1);
        EXPECT_GE(last, 11.0 - 1e-9);
        EXPECT_LE(last, 17.0 + 1e-9);
    }
}

TEST(HUDLabel, KeepsTheWordsWidthUnderAnActionWord)
{
    for (const char* word : { "Listening…", "Transcribing…" }) {
        const QString phaseWord = QString::fromUtf8(word);
        // The label keeps the size of the phase word whether or not an action word is offered, so
        // hovering never resizes it.
        EXPECT_EQ(VoxtideHUDLabel::size(phaseWord, QStringLiteral("Finish")), VoxtideHUDLabel::size(phaseWord, std::nullopt));
        EXPECT_EQ(VoxtideHUDLabel::size(phaseWord, QStringLiteral("Cancel")), VoxtideHUDLabel::size(phaseWord, std::nullopt));
    }
}

TEST(HUDDot, BreathesUnlessMotionIsReduced)
{
    auto& motion = platform::FakePlatform::install().motionPreference();
    const auto start = VoxtideHUDDot::Clock::now();
    VoxtideHUDDot dot;
    dot.startBreathing(start);
    // The halo grows from 0.8 to 1.1 over 800ms and is back at 0.8 at 1600ms. At 400ms, halfway
    // up, it is 0.95.
    EXPECT_DOUBLE_EQ(dot.haloScale(start), 0.8);
    EXPECT_NEAR(dot.haloScale(start + 400ms), 0.95, 1e-6);
    EXPECT_DOUBLE_EQ(dot.haloScale(start + 800ms), 1.1);
    EXPECT_DOUBLE_EQ(dot.haloScale(start + 1600ms), 0.8);

    // The flag is set after the first dot started breathing. The second dot then keeps a scale of
    // 1.0 at every sampled time.
    motion.reducesMotion = true;
    VoxtideHUDDot still;
    still.startBreathing(start);
    for (const auto later : { 0ms, 300ms, 800ms, 1200ms })
        EXPECT_EQ(still.haloScale(start + later), 1.0);
}

class PillAccessibility : public testing::Test {
protected:
    PillAccessibility() { platform::FakePlatform::install(); }

    // The accessible interface Qt gives for the pill's window.
    QAccessibleInterface* window() { return QAccessible::queryAccessibleInterface(pill.panel()); }
    // The pill's one element inside its window.
    QAccessibleInterface& accessible() { return *window()->child(0); }

    testsupport::ManualMainQueueClock clock;
    FloatingPillController pill { clock };
};

TEST_F(PillAccessibility, IsOneElementInAWindowOfTheApplication)
{
    pill.showTranscribing();
    QAccessibleInterface* panel = window();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Window);
    ASSERT_EQ(panel->childCount(), 1);
    QAccessibleInterface* element = panel->child(0);
    EXPECT_EQ(panel->indexOfChild(element), 0);
    EXPECT_EQ(element->parent(), panel);
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_FALSE(element->state().invisible);
    EXPECT_TRUE(panel->rect().contains(element->rect()));
    QAccessibleInterface* application = panel->parent();
    ASSERT_NE(application, nullptr);
    EXPECT_GE(application->indexOfChild(panel), 0);

    pill.hide();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return !pill.panel()->isVisible(); }, 2s));
    // The element pointer is kept across the hide, and it now reports invisible.
    EXPECT_TRUE(element->state().invisible);
}

TEST_F(PillAccessibility, IsAButtonExactlyWhenAClickActs)
{
    VoxtideHUDInteraction& interaction = pill.interaction();
    int finishCount = 0;
    interaction.onFinish = [&] { ++finishCount; };
    pill.showListening();

    // Outside toggle mode, listening is plain text with no actions.
    interaction.setIsToggleMode(false);
    interaction.setPhase(Phase::listening);
    EXPECT_EQ(accessible().role(), QAccessible::StaticText);
    EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Listening…"));
    EXPECT_TRUE(accessible().actionInterface()->actionNames().isEmpty());

    // The phase goes back to hidden before toggle mode is set, so listening is entered again in
    // toggle mode.
    interaction.setPhase(Phase::hidden);
    interaction.setIsToggleMode(true);
    interaction.setPhase(Phase::listening);
    // In toggle mode the element is a button with or without the hover.
    for (const bool over : { false, true }) {
        interaction.setIsPointerOver(over);
        EXPECT_EQ(accessible().role(), QAccessible::Button);
        EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Finish dictation"));
    }
    // Pressing through accessibility calls onFinish, just as a click does.
    accessible().actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(finishCount, 1);

    interaction.setPhase(Phase::transcribing);
    pill.showTranscribing();
    EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Transcribing…"));
    // Transcribing becomes a "Cancel transcription" button only after the arming delay has passed
    // on the manual clock.
    clock.advance(VoxtideHUDInteraction::cancelArmingDelay);
    EXPECT_EQ(accessible().role(), QAccessible::Button);
    EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Cancel transcription"));

    interaction.setPhase(Phase::hidden);
    pill.showPasted();
    // Pasted and error modes are named by their text.
    EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Inserted"));
    pill.showError(QStringLiteral("Could not start recording"));
    EXPECT_EQ(accessible().text(QAccessible::Name), QStringLiteral("Could not start recording"));
}

// Draws the pill in each mode, three pixels to the point, onto a desktop-like backdrop, and keeps
// the pictures under the build folder for a person to look at.
class PillPictures : public testing::Test {
protected:
    PillPictures() { platform::FakePlatform::install(); }

    // At scale 3 with a 12-point border, a width of 240 gives a picture of 792 × 186 pixels.
    QImage render(int width)
    {
        constexpr int scale = 3;
        constexpr int border = 12;
        QImage image(QSize(width + 2 * border, 38 + 2 * border) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        // didAppear 400ms ago and a fixed t give the animated parts a set state for each picture.
        view.didAppear(VoxtideHUDDot::Clock::now() - 400ms);
        auto moment = FloatingPillView::currentMoment();
        moment.t = 800000000.3;
        view.paint(painter, QRectF(border, border, width, 38), moment);
        return image;
    }

    void save(const QImage& image, const char* name)
    {
        QDir().mkpath(VOXTIDE_PICTURES_DIR);
        const QString path = QStringLiteral(VOXTIDE_PICTURES_DIR "/%1.png").arg(QString::fromLatin1(name));
        ASSERT_TRUE(image.save(path));
    }

    const QColor backdrop { 120, 140, 170 };
    testsupport::ManualMainQueueClock clock;
    VoxtideHUDInteraction interaction { clock };
    PillStateHolder state;
    FloatingPillView view { state, interaction };
};

TEST_F(PillPictures, DrawsEachModeAsACapsuleOnTheBackdrop)
{
    struct Picture {
        const char* name;
        PillStateHolder::Mode mode;
        Phase phase;
        bool pointerOver;
        bool armed;
        double level;
    };
    const std::vector<Picture> pictures {
        { "listening", PillStateHolder::Mode::listening(), Phase::listening, false, false, 0.0 },
        { "listening-loud", PillStateHolder::Mode::listening(), Phase::listening, false, false, 0.8 },
        { "listening-finish", PillStateHolder::Mode::listening(), Phase::listening, true, false, 0.3 },
        { "transcribing", PillStateHolder::Mode::transcribing(), Phase::transcribing, false, false, 0 },
        { "transcribing-cancel", PillStateHolder::Mode::transcribing(), Phase::transcribing, true, true, 0 },
        { "inserted", PillStateHolder::Mode::pasted(), Phase::hidden, false, false, 0 },
        { "error", PillStateHolder::Mode::error(QStringLiteral("No text field focused")), Phase::hidden, false, false, 0 },
        { "error-long", PillStateHolder::Mode::error(QString::fromUtf8(
              "The microphone could not be opened because another program holds it exclusively right now")),
            Phase::hidden, false, false, 0 },
    };
    interaction.setIsToggleMode(true);
    for (const Picture& picture : pictures) {
        // Each picture enters its phase from hidden rather than carrying over the previous
        // picture's phase.
        interaction.setPhase(Phase::hidden);
        interaction.setPhase(picture.phase);
        if (picture.armed)
            clock.advance(VoxtideHUDInteraction::cancelArmingDelay);
        interaction.setIsPointerOver(picture.pointerOver);
        state.setMode(picture.mode);
        state.setAudioLevel(picture.level);
        // The width is chosen as the controller chooses it: errorWidth for errors, the default for
        // every other mode.
        const int width = picture.mode.kind() == PillStateHolder::Mode::Kind::error
            ? FloatingPillController::errorWidth(picture.mode.message())
            : FloatingPillController::defaultWidth;
        const QImage image = render(width);
        save(image, picture.name);
        // The capsule's fill at its vertical centre, just inside the left margin, and the backdrop
        // outside it.
        const QRectF capsule = view.capsule(QRectF(12, 12, width, 38));
        // Samples 9 points inside the capsule's left edge, at y = 31, the centre of the 38-point
        // pill inside the 12-point border. Coordinates are multiplied by 3 for the picture's
        // scale.
        EXPECT_EQ(image.pixelColor(static_cast<int>((capsule.left() + 9) * 3), static_cast<int>(31 * 3)), QColor(28, 28, 32))
            << picture.name;
        // Pixel (2, 2) lies in the border, outside the capsule, so it must show the backdrop
        // unchanged.
        EXPECT_EQ(image.pixelColor(2, 2), backdrop) << picture.name;
        EXPECT_LE(capsule.width(), width) << picture.name;
    }
}

// A partial redraw clipped to the animated area must match the full frame pixel for pixel within
// that area.
TEST_F(PillPictures, AFrameOfTheMovingPartsDrawsThemAsAWholeFrameDoes)
{
    interaction.setIsToggleMode(true);
    interaction.setPhase(Phase::listening);
    state.setMode(PillStateHolder::Mode::listening());
    state.setAudioLevel(0.6);
    // The fixed t and didAppear time are shared by both draws below, so they paint the same
    // moment.
    view.didAppear(VoxtideHUDDot::Clock::now() - 300ms);
    auto moment = FloatingPillView::currentMoment();
    moment.t = 800000000.3;
    const QRectF bounds(0, 0, FloatingPillController::defaultWidth, 38);
    const QRect moving = view.animatedArea(bounds).toAlignedRect();
    ASSERT_FALSE(moving.isEmpty());
    const auto draw = [&](const QRect& clip) {
        QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(clip);
        view.paint(painter, bounds, moment);
        return image;
    };
    const QImage whole = draw(bounds.toRect());
    const QImage frame = draw(moving);
    int differing = 0;
    // QRect's right() and bottom() are inclusive, hence the <= bounds.
    for (int y = moving.top(); y <= moving.bottom(); ++y) {
        for (int x = moving.left(); x <= moving.right(); ++x)
            differing += frame.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "of " << moving.width() * moving.height() << " pixels";
}

} // namespace
