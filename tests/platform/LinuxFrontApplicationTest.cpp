/*
 * Checks that the front application on X11 is read from the window that the root window's
 * _NET_ACTIVE_WINDOW names. Its _GTK_APPLICATION_ID is preferred over the class half of its
 * WM_CLASS hint, and there is no answer when nothing is active, the window has no usable name, or
 * the window is gone. The fixture opens one Xlib connection per test. It uses that connection both
 * to create windows and to write the properties a window manager would write, syncing after each
 * change so the server holds it before the code under test reads it.
 */
#include "Voxtide/platform/FrontApplication.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/linux/LinuxFrontApplication.h"
#include "Voxtide/platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>
#include <string>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using platform::LinuxFrontApplication;

namespace {

// The session's X server has no window manager, so the test plays its part: it names the active
// window on the root window itself.
struct LinuxFrontApplicationTest : testing::Test {
    // The connection is opened in the member initializer, before SetUp runs; without a reachable X
    // server every test stops here instead of handing a null Display to Xlib.
    void SetUp() override { ASSERT_NE(display, nullptr); }
    void TearDown() override
    {
        // TearDown still runs after SetUp's assertion fails, so a failed XOpenDisplay must not
        // reach XCloseDisplay.
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // The strings are taken by value because XClassHint holds non-const char pointers; data() on
    // these local copies gives writable buffers that stay valid through the XSetClassHint call.
    Window makeWindow(std::string instance, std::string className)
    {
        // The window is never mapped; only its properties matter to these lookups.
        const Window window = XCreateSimpleWindow(display, root(), 0, 0, 100, 100, 0, 0, 0);
        XClassHint hint {instance.data(), className.data()};
        XSetClassHint(display, window, &hint);
        // Waits until the server has processed the hint, so it exists before the code under test
        // asks for it.
        XSync(display, False);
        return window;
    }

    void setActiveWindow(Window window)
    {
        // Xlib takes format-32 property data as an array of long whatever the word size, so the
        // Window is widened to unsigned long before its address is passed.
        const unsigned long value = window;
        XChangeProperty(display, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(display, False);
    }

    void setGtkApplicationId(Window window, const std::string& identifier)
    {
        // Written as 8-bit UTF8_STRING data with the byte count as the element count; an empty
        // identifier still leaves a zero-length property on the window.
        XChangeProperty(display, window, atom("_GTK_APPLICATION_ID"), atom("UTF8_STRING"), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(identifier.data()), static_cast<int>(identifier.size()));
        XSync(display, False);
    }

    // False lets the server create the atom if it does not know it yet.
    Atom atom(const char* name) { return XInternAtom(display, name, False); }
    Window root() { return DefaultRootWindow(display); }

    // A null name means the display given by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
};

} // namespace

TEST_F(LinuxFrontApplicationTest, InstalledPlatformAnswersTheActiveWindowsClass)
{
    // std::nullopt is the answer for an install with no problem; after it, the service lookup
    // below must reach the Linux front application.
    ASSERT_EQ(platform::LinuxPlatform::install(), std::nullopt);
    setActiveWindow(makeWindow("gnome-terminal-server", "Gnome-terminal"));
    // No _GTK_APPLICATION_ID is set, so the answer is the class half of WM_CLASS, not the instance
    // name "gnome-terminal-server".
    EXPECT_EQ(platform::Service<platform::FrontApplication>::get().bundleIdentifier(), "Gnome-terminal");
}

TEST_F(LinuxFrontApplicationTest, PrefersTheGtkApplicationIdAndFollowsTheActiveWindow)
{
    // One instance answers all three queries, so it must read the active window on each call, not
    // once when built.
    LinuxFrontApplication front;
    const Window terminal = makeWindow("gnome-terminal-server", "Gnome-terminal");
    setGtkApplicationId(terminal, "org.gnome.Terminal");
    const Window editor = makeWindow("kate", "kate");
    const Window unnamed = makeWindow("", "");
    // The empty id is written as a real property, so this window has an id that exists but is
    // empty as well as an empty class.
    setGtkApplicationId(unnamed, "");

    setActiveWindow(terminal);
    EXPECT_EQ(front.bundleIdentifier(), "org.gnome.Terminal");
    setActiveWindow(editor);
    EXPECT_EQ(front.bundleIdentifier(), "kate");
    setActiveWindow(unnamed);
    EXPECT_EQ(front.bundleIdentifier(), std::nullopt) << "an empty id and class name no application";
}

TEST_F(LinuxFrontApplicationTest, NoActiveWindowAnswersNone)
{
    LinuxFrontApplication front;
    EXPECT_EQ(front.bundleIdentifier(), std::nullopt) << "no _NET_ACTIVE_WINDOW on the root";
    // None is the value a window manager writes when no window is active.
    setActiveWindow(None);
    EXPECT_EQ(front.bundleIdentifier(), std::nullopt) << "_NET_ACTIVE_WINDOW is None";
    // Created bare, with no XSetClassHint, so the active window has no WM_CLASS at all.
    setActiveWindow(XCreateSimpleWindow(display, root(), 0, 0, 10, 10, 0, 0, 0));
    EXPECT_EQ(front.bundleIdentifier(), std::nullopt) << "a window without WM_CLASS";
}

TEST_F(LinuxFrontApplicationTest, ActiveWindowThatIsGoneAnswersNoneAndLaterQueriesWork)
{
    // Back to Xlib's default handler, which ends the process (Qt had put in a lenient one).
    XSetErrorHandler(nullptr);
    LinuxFrontApplication front;
    const Window gone = makeWindow("xterm", "XTerm");
    setGtkApplicationId(gone, "org.example.Gone");
    setActiveWindow(gone);
    // The window is destroyed after being named active, so _NET_ACTIVE_WINDOW points at an id the
    // server no longer knows.
    XDestroyWindow(display, gone);
    XSync(display, False);
    // The X server answers the lookups with BadWindow errors, which must not end the process.
    EXPECT_EQ(front.bundleIdentifier(), std::nullopt);

    // The same instance must answer again after the errors, so nothing from the failed lookup may
    // linger.
    setActiveWindow(makeWindow("kitty", "kitty"));
    EXPECT_EQ(front.bundleIdentifier(), "kitty");
}
