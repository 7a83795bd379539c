// The compositing manager as the session's X server shows it: the test plays the manager's part by
// owning its selection from a connection of its own.
#include "Voxtide/platform/linux/X11DesktopCompositing.h"
#include "tests/support/EventLoop.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using platform::X11DesktopCompositing;

namespace {

// A stand-in compositing manager: a client that owns _NET_WM_CM_S<screen> with a window of its own.
struct StandInManager {
    // Uses a connection of its own, so its ownership, its window and its disconnect are separate
    // from the test's other X clients.
    StandInManager()
        : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        // The selection name carries the screen number; on screen 0 it is _NET_WM_CM_S0.
        const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
        selection = XInternAtom(display, name.c_str(), False);
        // An unmapped 1x1 window that only serves as the selection's owner.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    ~StandInManager()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    bool start()
    {
        XSetSelectionOwner(display, selection, window, CurrentTime);
        XSync(display, False);
        // The owner is read back to confirm the server granted the selection, since another client
        // may already hold it.
        return XGetSelectionOwner(display, selection) == window;
    }

    Display* display;
    // These stay zero when the connection could not be opened.
    Atom selection = 0;
    Window window = 0;
};

struct EndCase {
    const char* name;
    std::function<void(StandInManager&)> end;
};

class ACompositingManagerThatEnds : public testing::TestWithParam<EndCase> { };

TEST_P(ACompositingManagerThatEnds, IsSeenToStartAndToStop)
{
    StandInManager manager;
    ASSERT_NE(manager.display, nullptr);
    X11DesktopCompositing compositing;
    QSignalSpy changes(&compositing, &X11DesktopCompositing::changed);
    // The session is expected to run no compositing manager of its own, so before start the answer
    // is false.
    EXPECT_FALSE(compositing.isCompositing());

    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return compositing.isCompositing(); }, 10s));
    // Exactly one signal for the start, so the change is not reported twice.
    EXPECT_EQ(changes.count(), 1);

    GetParam().end(manager);
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !compositing.isCompositing(); }, 10s));
    // The second signal is for the stop; any more would mean a change was sent again.
    EXPECT_EQ(changes.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, ACompositingManagerThatEnds,
    testing::Values(
        EndCase { "givesUpTheSelection",
            [](StandInManager& manager) {
                // Giving the selection to None is the explicit release.
                XSetSelectionOwner(manager.display, manager.selection, None, CurrentTime);
                XSync(manager.display, False);
            } },
        EndCase { "destroysItsWindow",
            [](StandInManager& manager) {
                // Destroying the owner window makes the server clear the selection's owner.
                XDestroyWindow(manager.display, manager.window);
                XSync(manager.display, False);
            } },
        EndCase { "losesItsConnection",
            [](StandInManager& manager) {
                // Closing the connection destroys its windows and drops its selections; display is
                // nulled so the destructor does not close it a second time.
                XCloseDisplay(manager.display);
                manager.display = nullptr;
            } }),
    [](const testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST(X11DesktopCompositing, AManagerRunningBeforeIsSeenAtOnce)
{
    StandInManager manager;
    ASSERT_NE(manager.display, nullptr);
    ASSERT_TRUE(manager.start());
    // Built after the manager already owns the selection, so the state must be read at
    // construction, with no change event to learn it from.
    const X11DesktopCompositing compositing;
    EXPECT_TRUE(compositing.isCompositing());
}

} // namespace
