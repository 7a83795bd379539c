/*
 * Drives VoxtideEscapeTap against the fake platform's Escape key tap. fake.press feeds one Escape
 * event carrying the given modifier flags. It returns whether the press was swallowed, or nullopt
 * when nothing is intercepting. A swallowed press does not run onEscape at once: the action is
 * queued and runs on a later QCoreApplication::processEvents. The tests cover which flags still
 * count as a plain Escape, arming and installing, repeated or refused installs, and destruction
 * with actions still queued.
 */
#include "Voxtide/platform/ModifierFlags.h"
#include "Voxtide/platform/fake/FakeEscapeKeyTap.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/keys/VoxtideEscapeTap.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace flag = platform::modifierflag;

namespace {

class EscapeTap : public testing::Test {
protected:
    // fake is declared before tap, so the fake platform is installed before the VoxtideEscapeTap
    // is constructed.
    EscapeTap()
        : fake(platform::FakePlatform::install().escapeKeyTap())
    {
        tap.onEscape = [this] { ++escapeCount; };
    }

    std::optional<bool> pressEscape(std::uint64_t flags = 0)
    {
        return fake.press({ platform::keycode::escape, flags });
    }

    platform::FakeEscapeKeyTap& fake;
    VoxtideEscapeTap tap;
    int escapeCount = 0;
};

struct PressCase {
    const char* name;
    bool armed;
    std::uint64_t flags;
    bool swallowed;
};

class EscapeTapPresses : public EscapeTap, public testing::WithParamInterface<PressCase> { };

TEST_P(EscapeTapPresses, SwallowOnlyAPlainEscapeWhileArmed)
{
    const PressCase& row = GetParam();
    ASSERT_TRUE(tap.install());
    tap.setArmed(row.armed);
    // value_or(false) counts a nullopt as not swallowed, so the disarmed row is checked the same
    // way as the others. processEvents then runs any queued action, which must happen exactly once
    // per swallowed press.
    EXPECT_EQ(pressEscape(row.flags).value_or(false), row.swallowed);
    QCoreApplication::processEvents();
    EXPECT_EQ(escapeCount, row.swallowed ? 1 : 0);
}

// Caps Lock or Function alone still leave a plain Escape that is swallowed. Shift, Control, Option
// or Command, even together with Caps Lock, let the press through.
INSTANTIATE_TEST_SUITE_P(Presses, EscapeTapPresses,
    testing::Values(PressCase { "disarmed", false, 0, false },
        PressCase { "armed", true, 0, true },
        PressCase { "armedCapsLock", true, flag::capsLock, true },
        PressCase { "armedFunction", true, flag::function, true },
        PressCase { "armedShift", true, flag::shift, false },
        PressCase { "armedControl", true, flag::control, false },
        PressCase { "armedOption", true, flag::option, false },
        PressCase { "armedCommand", true, flag::command, false },
        PressCase { "armedCapsLockShift", true, flag::capsLock | flag::shift, false }),
    [](const testing::TestParamInfo<PressCase>& row) { return std::string(row.param.name); });

// onEscape is replaced after the press but before the queued turn, and only the replacement runs.
// The tap therefore calls whatever onEscape holds when the turn runs, not what it held at the
// press.
TEST_F(EscapeTap, RunsTheActionOnALaterTurnAndReadsItThen)
{
    ASSERT_TRUE(tap.install());
    tap.setArmed(true);
    ASSERT_EQ(pressEscape(), true);
    EXPECT_EQ(escapeCount, 0);
    int laterCount = 0;
    tap.onEscape = [&] { ++laterCount; };
    QCoreApplication::processEvents();
    EXPECT_EQ(laterCount, 1);
    EXPECT_EQ(escapeCount, 0);
}

TEST_F(EscapeTap, EachSwallowedPressQueuesTheActionOnce)
{
    ASSERT_TRUE(tap.install());
    tap.setArmed(true);
    pressEscape();
    pressEscape();
    QCoreApplication::processEvents();
    EXPECT_EQ(escapeCount, 2);
}

// Arming alone does not intercept; interception needs both install and armed. Once disarmed, a
// press is not seen at all, which gives nullopt.
TEST_F(EscapeTap, InterceptsOnlyWhileArmedAndInstalled)
{
    tap.setArmed(true);
    EXPECT_FALSE(fake.isIntercepting());
    ASSERT_TRUE(tap.install());
    EXPECT_TRUE(fake.isIntercepting());
    tap.setArmed(false);
    EXPECT_FALSE(fake.isIntercepting());
    EXPECT_EQ(pressEscape(), std::nullopt);
}

TEST_F(EscapeTap, InstallingTwiceKeepsOneTap)
{
    EXPECT_TRUE(tap.install());
    EXPECT_TRUE(tap.install());
    EXPECT_EQ(fake.installCount(), 1);
}

// A refused install returns false and leaves no tap behind, so presses go unseen. A later install
// succeeds once the fake accepts it.
TEST_F(EscapeTap, ARefusedInstallChangesNothingAndCanBeTriedAgain)
{
    fake.refusesInstall = true;
    tap.setArmed(true);
    EXPECT_FALSE(tap.install());
    EXPECT_FALSE(fake.isInstalled());
    EXPECT_EQ(pressEscape(), std::nullopt);
    fake.refusesInstall = false;
    EXPECT_TRUE(tap.install());
    EXPECT_EQ(pressEscape(), true);
}

// The press is queued inside the scope, but destroying the tap both uninstalls it and drops that
// queued action, so processEvents runs nothing.
TEST_F(EscapeTap, ReleasingTheTapUninstallsItAndDropsQueuedActions)
{
    {
        VoxtideEscapeTap shortLived;
        shortLived.onEscape = [this] { ++escapeCount; };
        ASSERT_TRUE(shortLived.install());
        shortLived.setArmed(true);
        ASSERT_EQ(pressEscape(), true);
    }
    EXPECT_FALSE(fake.isInstalled());
    QCoreApplication::processEvents();
    EXPECT_EQ(escapeCount, 0);
}

} // namespace
