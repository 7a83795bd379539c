// The clipboard's hand-off as the program ends, on the session's X server: whatever the clipboard
// manager does, the hand-off comes back and leaves the clipboard to others.
#include "Voxtide/platform/linux/X11ClipboardHandOver.h"
#include "tests/support/EventLoop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xlib.h>

using platform::X11ClipboardHandOver;

namespace {

// A clipboard manager that claims CLIPBOARD_MANAGER from a connection of its own and never reads
// what comes to it, so never answers a request to save.
struct SilentManager {
    SilentManager()
        : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False), window, CurrentTime);
        XSync(display, False);
    }
    ~SilentManager()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    Display* display;
};

enum class Manager { silent, none };

class X11ClipboardHandOverTest : public testing::TestWithParam<Manager> { };

TEST_P(X11ClipboardHandOverTest, ComesBackAndGivesTheClipboardUp)
{
    std::optional<SilentManager> manager;
    if (GetParam() == Manager::silent) {
        manager.emplace();
        ASSERT_NE(manager->display, nullptr);
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("the user's text");
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return clipboard->ownsClipboard(); }));

    // The wait for a manager that never answers ends at its limit, with no other event to wake it;
    // a hang here ends in the test's timeout.
    X11ClipboardHandOver::run();
    EXPECT_FALSE(clipboard->ownsClipboard());
}

INSTANTIATE_TEST_SUITE_P(Managers, X11ClipboardHandOverTest, testing::Values(Manager::silent, Manager::none),
    [](const auto& row) { return std::string(row.param == Manager::silent ? "Silent" : "None"); });

} // namespace
