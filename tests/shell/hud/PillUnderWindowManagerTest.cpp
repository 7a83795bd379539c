// The pill under real window managers of the distribution, in front of a full-screen program that
// has the keyboard focus: it must stay on top, on every workspace, and never be hidden.
#include "Voxtide/platform/linux/LinuxPlatform.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"
#include "tests/shell/hud/FocusProbeProcess.h"
#include "tests/shell/hud/XWindowStack.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WindowManagerCheck.h"
#include "tests/support/XTestInput.h"

#include <QProcess>
#include <QStringList>
#include <memory>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// program is the window manager to run, with its command-line arguments.
struct WindowManagerCase {
    const char* name;
    const char* program;
    QStringList arguments;
};

class PillUnderWindowManager : public testing::TestWithParam<WindowManagerCase> {
protected:
    // Starts the window manager and waits up to 20s until it answers. Only then is the full-screen
    // probe started, and the test waits until its frame fills the screen.
    void SetUp() override
    {
        ASSERT_FALSE(platform::LinuxPlatform::install().has_value());
        ASSERT_TRUE(windows.isOpen());
        ASSERT_TRUE(input.isOpen());
        // The window manager's output goes to the test's own output, so a failed start can be read
        // there.
        windowManager.setProcessChannelMode(QProcess::ForwardedChannels);
        windowManager.start(QString::fromLatin1(GetParam().program), GetParam().arguments);
        testsupport::WindowManagerCheck windowManagerCheck;
        ASSERT_TRUE(windowManagerCheck.isOpen());
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return windowManagerCheck.isAnswering(); }, 20s))
            << GetParam().program << " did not start";
        // The probe starts only once the window manager is answering, so the window manager can
        // make its window full screen.
        fullScreen = std::make_unique<FocusProbeProcess>(QStringList { QStringLiteral("full-screen") });
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] {
            const unsigned long window = fullScreen->window();
            return window != 0 && windows.isViewable(window) && windows.frameGeometry(window) == windows.screenGeometry();
        }, 20s)) << "the full-screen program did not fill the screen";
        // The window is read once, after it fills the screen, and used as the reference for
        // stacking.
        fullScreenWindow = fullScreen->window();
    }

    void TearDown() override
    {
        // Only the window manager is stopped here. The probe and the pill are destroyed with the
        // fixture afterwards.
        windowManager.kill();
        windowManager.waitForFinished();
    }

    // The pill is mapped and stacked above the full-screen program.
    ::testing::AssertionResult pillIsOnTop()
    {
        const unsigned long pillWindow = pill.panel()->winId();
        const bool onTop = testsupport::runEventLoopUntil([&] {
            return windows.isViewable(pillWindow)
                && windows.stackingPosition(pillWindow) > windows.stackingPosition(fullScreenWindow);
        }, 5s);
        if (onTop)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pill viewable " << windows.isViewable(pillWindow) << ", at "
                                             << windows.stackingPosition(pillWindow) << " against the full-screen window at "
                                             << windows.stackingPosition(fullScreenWindow);
    }

    static void settle(std::chrono::milliseconds time)
    {
        testsupport::runEventLoopUntil([] { return false; }, time);
    }

    testsupport::XWindowStack windows;
    testsupport::XTestInput input;
    QProcess windowManager;
    std::unique_ptr<FocusProbeProcess> fullScreen;
    unsigned long fullScreenWindow = 0;
    FloatingPillController pill;
};

TEST_P(PillUnderWindowManager, StaysAboveAFocusedFullScreenProgramOnEveryWorkspace)
{
    pill.showListening();
    EXPECT_TRUE(pillIsOnTop());

    // The user works in the full-screen program: its window manager raises and focuses it.
    input.clickAt(windows.screenGeometry().topLeft() + QPoint(50, 50));
    settle(500ms);
    // A window manager that exited would make the on-top check below meaningless, so its state is
    // asserted first.
    ASSERT_EQ(windowManager.state(), QProcess::Running);
    EXPECT_TRUE(pillIsOnTop());

    pill.showTranscribing();
    EXPECT_TRUE(pillIsOnTop());

    // Switching needs a second workspace. The other one is 1 when the current one is 0, and 0
    // otherwise.
    ASSERT_GE(windows.desktopCount(), 2);
    const int otherDesktop = windows.currentDesktop() == 0 ? 1 : 0;
    windows.switchToDesktop(otherDesktop);
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return windows.currentDesktop() == otherDesktop; }, 5s));
    settle(300ms);
    // The pill must stay mapped on the new workspace rather than staying behind on the old one.
    EXPECT_TRUE(windows.isViewable(pill.panel()->winId())) << "the pill left with the workspace";
}

// Each window manager runs with session management turned off.
INSTANTIATE_TEST_SUITE_P(WindowManagers, PillUnderWindowManager,
    testing::Values(WindowManagerCase { "openbox", "openbox", { QStringLiteral("--sm-disable") } },
        WindowManagerCase { "xfwm4", "xfwm4", { QStringLiteral("--sm-client-disable") } }),
    [](const testing::TestParamInfo<WindowManagerCase>& test) { return std::string(test.param.name); });

} // namespace
