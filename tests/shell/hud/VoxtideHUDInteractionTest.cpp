/*
 * Tests VoxtideHUDInteraction on a manual main-queue clock, so the half-second cancel arming can
 * be stepped through in exact milliseconds. A table sets toggle mode, phase, arming and pointer
 * state, then checks what is offered, the dot's look, the action word and which callback a click
 * fires. The fixture counts onFinish and onCancel calls, so a click's effect shows without any UI.
 * The other tests fix the arming timer's start, end and signals. The last test builds the
 * interaction without a clock and waits on a real event loop.
 */
#include "Voxtide/shell/hud/VoxtideHUDInteraction.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/support/EventLoop.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = VoxtideHUDInteraction::Phase;
using Look = VoxtideHUDDot::Look;

namespace {

class HUDInteraction : public testing::Test {
protected:
    HUDInteraction()
    {
        // The callbacks are set before any test body runs, so every performAction in a test is
        // counted here.
        interaction.onFinish = [this] { ++finishCount; };
        interaction.onCancel = [this] { ++cancelCount; };
    }

    // The clock is declared before interaction on purpose: members are built in declaration order,
    // and interaction keeps using the clock it is handed.
    testsupport::ManualMainQueueClock clock;
    VoxtideHUDInteraction interaction { clock };
    int finishCount = 0;
    int cancelCount = 0;
};

enum class Click { nothing, finish, cancel };

struct OfferCase {
    const char* name;
    Phase phase;
    bool isToggleMode;
    bool armed; // half a second spent in the transcribing phase
    bool pointerOver;
    bool canFinish;
    bool canCancel;
    Click click;
    Look look;
    std::optional<QString> word;
};

class HUDInteractionOffers : public HUDInteraction, public testing::WithParamInterface<OfferCase> { };

// Toggle mode and phase are set before the clock moves, because arming counts from entering
// transcribing; the pointer is set last so the look is read in the final state.
TEST_P(HUDInteractionOffers, FollowTheTable)
{
    const OfferCase& row = GetParam();
    interaction.setIsToggleMode(row.isToggleMode);
    interaction.setPhase(row.phase);
    if (row.armed)
        clock.advance(VoxtideHUDInteraction::cancelArmingDelay);
    interaction.setIsPointerOver(row.pointerOver);

    EXPECT_EQ(interaction.canFinish(), row.canFinish);
    EXPECT_EQ(interaction.canCancel(), row.canCancel);
    EXPECT_EQ(interaction.dotLook(), row.look);
    EXPECT_EQ(interaction.actionWord(), row.word);
    // Every row clicks, including rows that offer nothing, so a zero count shows that a click with
    // nothing offered fires no callback.
    interaction.performAction();
    EXPECT_EQ(finishCount, row.click == Click::finish ? 1 : 0);
    EXPECT_EQ(cancelCount, row.click == Click::cancel ? 1 : 0);
}

const QString finish = QStringLiteral("Finish");
const QString cancel = QStringLiteral("Cancel");

// Toggle listening offers finish even with the pointer away, though the look stays recording and
// no word shows. Hold listening offers nothing. Cancel depends only on arming, not on toggle mode.
// The stop and cancel looks, and their words, appear only with the pointer over.
INSTANTIATE_TEST_SUITE_P(States, HUDInteractionOffers,
    testing::Values(
        OfferCase { "hiddenAway", Phase::hidden, true, false, false, false, false, Click::nothing, Look::recording, std::nullopt },
        OfferCase { "hiddenOver", Phase::hidden, true, false, true, false, false, Click::nothing, Look::recording, std::nullopt },
        OfferCase { "toggleListeningAway", Phase::listening, true, false, false, true, false, Click::finish, Look::recording, std::nullopt },
        OfferCase { "toggleListeningOver", Phase::listening, true, false, true, true, false, Click::finish, Look::stop, finish },
        OfferCase { "holdListeningAway", Phase::listening, false, false, false, false, false, Click::nothing, Look::recording, std::nullopt },
        OfferCase { "holdListeningOver", Phase::listening, false, false, true, false, false, Click::nothing, Look::recording, std::nullopt },
        OfferCase { "earlyTranscribingAway", Phase::transcribing, true, false, false, false, false, Click::nothing, Look::working, std::nullopt },
        OfferCase { "earlyTranscribingOver", Phase::transcribing, true, false, true, false, false, Click::nothing, Look::working, std::nullopt },
        OfferCase { "armedTranscribingAway", Phase::transcribing, false, true, false, false, true, Click::cancel, Look::working, std::nullopt },
        OfferCase { "armedTranscribingOver", Phase::transcribing, true, true, true, false, true, Click::cancel, Look::cancel, cancel }),
    [](const testing::TestParamInfo<OfferCase>& row) { return std::string(row.param.name); });

TEST_F(HUDInteraction, ArmsTheCancelHalfASecondIntoTranscribing)
{
    interaction.setPhase(Phase::transcribing);
    clock.advance(499ms);
    EXPECT_FALSE(interaction.cancelArmed());
    clock.advance(1ms);
    EXPECT_TRUE(interaction.cancelArmed());
}

// Re-entering transcribing after 300 ms writes no signal and does not restart the timer: 300 ms
// plus 200 ms is 500 ms from the first entry, and that arms it.
TEST_F(HUDInteraction, EnteringTranscribingTwiceKeepsTheFirstArmingTime)
{
    interaction.setPhase(Phase::transcribing);
    clock.advance(300ms);
    QSignalSpy phaseWrites(&interaction, &VoxtideHUDInteraction::phaseChanged);
    QSignalSpy armedWrites(&interaction, &VoxtideHUDInteraction::cancelArmedChanged);
    interaction.setPhase(Phase::transcribing);
    EXPECT_EQ(phaseWrites.count(), 0);
    EXPECT_EQ(armedWrites.count(), 0);
    clock.advance(200ms);
    EXPECT_TRUE(interaction.cancelArmed());
}

// Each pass re-enters transcribing from the previous pass's phase. A zero pending count shows that
// the scheduled arming is removed from the clock, not merely ignored; the 2 s advance shows it
// never fires.
TEST_F(HUDInteraction, APhaseChangeBeforeTheHalfSecondCancelsTheArming)
{
    for (const Phase next : { Phase::listening, Phase::hidden }) {
        interaction.setPhase(Phase::transcribing);
        clock.advance(300ms);
        interaction.setPhase(next);
        clock.advance(2s);
        EXPECT_FALSE(interaction.cancelArmed());
        EXPECT_EQ(clock.pendingCount(), 0u);
    }
}

// The first write comes from the listening change (true to false), the second from hidden,
// although the value is already false.
TEST_F(HUDInteraction, EveryPhaseChangeDisarms)
{
    interaction.setPhase(Phase::transcribing);
    clock.advance(600ms);
    ASSERT_TRUE(interaction.cancelArmed());
    QSignalSpy armedWrites(&interaction, &VoxtideHUDInteraction::cancelArmedChanged);
    interaction.setPhase(Phase::listening);
    EXPECT_FALSE(interaction.cancelArmed());
    interaction.setPhase(Phase::hidden);
    // Written on each change, even when already false.
    EXPECT_EQ(armedWrites.count(), 2);
}

// The click at 200 ms is ignored; at 700 ms the cancel is armed, so the click cancels and does not
// finish.
TEST_F(HUDInteraction, AClickCancelsOnlyOnceArmed)
{
    interaction.setPhase(Phase::transcribing);
    clock.advance(200ms);
    interaction.performAction();
    EXPECT_EQ(cancelCount, 0);
    clock.advance(500ms);
    interaction.performAction();
    EXPECT_EQ(cancelCount, 1);
    EXPECT_EQ(finishCount, 0);
}

// The interaction starts hidden, so setting hidden changes nothing and schedules no arming.
TEST_F(HUDInteraction, SettingTheSamePhasePublishesNothing)
{
    QSignalSpy phaseWrites(&interaction, &VoxtideHUDInteraction::phaseChanged);
    QSignalSpy armedWrites(&interaction, &VoxtideHUDInteraction::cancelArmedChanged);
    interaction.setPhase(Phase::hidden);
    EXPECT_EQ(phaseWrites.count(), 0);
    EXPECT_EQ(armedWrites.count(), 0);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(HUDInteraction, MovingThePointerAwayRestoresTheListeningLook)
{
    interaction.setIsToggleMode(true);
    interaction.setPhase(Phase::listening);
    interaction.setIsPointerOver(true);
    ASSERT_EQ(interaction.dotLook(), Look::stop);
    interaction.setIsPointerOver(false);
    EXPECT_EQ(interaction.dotLook(), Look::recording);
    EXPECT_EQ(interaction.actionWord(), std::nullopt);
}

// The 500 ms lower bound checks that the real timer does not arm early; the 5 s limit only bounds
// how long the test waits.
TEST(HUDInteractionOnTheSystemClock, ArmsAfterHalfASecondOfRealTime)
{
    VoxtideHUDInteraction interaction;
    QElapsedTimer elapsed;
    elapsed.start();
    interaction.setPhase(Phase::transcribing);
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return interaction.cancelArmed(); }, 5s));
    EXPECT_GE(elapsed.elapsed(), 500);
}

} // namespace
