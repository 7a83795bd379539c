// The pill and the guide on a real X server over a window of one plain colour, first without a
// compositing manager, then with one started meanwhile (xcompmgr), then again after it stops: the
// screen must show the window beneath around the panel, never black, and the panel's soft edges
// wherever a compositing manager blends them.
#include "Voxtide/platform/DesktopCompositing.h"
#include "Voxtide/platform/PlatformService.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/platform/linux/X11DesktopCompositing.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/shell/hud/FloatingPillController.h"
#include "Voxtide/shell/hud/VoxtideHUDHostingView.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/shell/OutlinePixels.h"
#include "tests/support/DesktopPrograms.h"
#include "tests/support/EventLoop.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// After GoogleTest: Xlib defines None and Bool as macros, which GoogleTest uses as names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

using namespace std::chrono_literals;

namespace {

// A colour that neither panel draws.
constexpr QRgb beneath = qRgb(255, 0, 255);

// The panels stay up: their clock runs only when the test advances it, which it never does.
struct Panels {
    testsupport::ManualMainQueueClock clock;
    FloatingPillController pill { clock };
    AccessibilityOverlayController guide { clock };
};

struct PanelCase {
    const char* name;
    std::function<void(Panels&)> show;
    // The panel's window, and the outline of what it draws in the window's coordinates.
    std::function<QWindow*(Panels&)> window;
    std::function<QPainterPath(Panels&)> outline;
};

QWindow* pillWindow(Panels& panels)
{
    return panels.pill.panel();
}

QPainterPath pillOutline(Panels& panels)
{
    VoxtideHUDHostingView& view = *panels.pill.panel();
    return view.rootView().outline(QRectF(QPointF(), QSizeF(view.size())));
}

class PanelShapeOnXServer : public testing::TestWithParam<PanelCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(display, nullptr);
        platform::Service<platform::DesktopCompositing>::install(std::make_unique<platform::X11DesktopCompositing>());
        ASSERT_FALSE(platform::Service<platform::DesktopCompositing>::get().isCompositing());
        // A plain window under everything the test shows, over the whole screen.
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = beneath & 0xffffff;
        const Window under = XCreateWindow(display, DefaultRootWindow(display), 0, 0,
            static_cast<unsigned>(DisplayWidth(display, screen)), static_cast<unsigned>(DisplayHeight(display, screen)), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(display, under);
        XSync(display, False);
        GetParam().show(panels);
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return window().isExposed(); }, 10s));
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    QWindow& window() { return *GetParam().window(panels); }

    // Whether the X server holds the window to a shape of its own.
    bool isShaped()
    {
        int shaped = 0;
        int clipShaped = 0;
        int x = 0;
        int y = 0;
        int clipX = 0;
        int clipY = 0;
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned int clipWidth = 0;
        unsigned int clipHeight = 0;
        XShapeQueryExtents(display, window().winId(), &shaped, &x, &y, &width, &height, &clipShaped, &clipX, &clipY,
            &clipWidth, &clipHeight);
        return shaped != 0;
    }

    struct Seen {
        // Pixels well outside the outline that do not show the window beneath, at most shaded.
        std::size_t outsideCovered = 0;
        // Pixels well inside the outline that show the window beneath.
        std::size_t insideMissing = 0;
        // Pixels on the edge that mix the panel's dark colours with the window beneath.
        std::size_t edgeBlended = 0;
    };

    // What the screen shows where the panel is.
    Seen onScreen()
    {
        const QRect frame = window().geometry();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        const OutlinePixels pixels(GetParam().outline(panels), frame.size());
        const auto shown = [&](const QPoint& point) { return screen.pixel(point) & 0xffffff; };
        Seen seen;
        // The guide's shadow falls there, and a compositing manager darkens the window beneath with it.
        seen.outsideCovered = static_cast<std::size_t>(std::ranges::count_if(pixels.outside, [&](const QPoint& point) {
            const QRgb colour = shown(point);
            return qGreen(colour) != 0 || qRed(colour) != qBlue(colour) || qRed(colour) < 128;
        }));
        seen.insideMissing = static_cast<std::size_t>(std::ranges::count_if(pixels.inside, [&](const QPoint& point) {
            return shown(point) == (beneath & 0xffffff);
        }));
        // Without blending, an edge pixel is either the window beneath or the panel's own colour
        // over black, which is darker still than the panel's dark fill and outline.
        seen.edgeBlended = static_cast<std::size_t>(std::ranges::count_if(pixels.edge, [&](const QPoint& point) {
            const int red = qRed(shown(point));
            return red >= 80 && red <= 200;
        }));
        return seen;
    }

    // Waits until the screen shows the window beneath all around the panel and the panel within
    // its outline, and tells what it shows then.
    Seen settledScreen(bool isShapedThen)
    {
        Seen seen;
        testsupport::runEventLoopUntil([&] {
            seen = onScreen();
            return isShaped() == isShapedThen && seen.outsideCovered == 0 && seen.insideMissing == 0
                && (isShapedThen || seen.edgeBlended > 0);
        }, testsupport::DesktopPrograms::startLimit);
        return seen;
    }

    Display* display = XOpenDisplay(nullptr);
    platform::FakePlatform& platform = platform::FakePlatform::install();
    Panels panels;
    testsupport::DesktopPrograms programs;
};

TEST_P(PanelShapeOnXServer, ShowsWhatLiesBeneathAroundItWithOrWithoutACompositingManager)
{
    Seen seen = settledScreen(true);
    EXPECT_TRUE(isShaped()) << "without a compositing manager";
    EXPECT_EQ(seen.outsideCovered, 0u);
    EXPECT_EQ(seen.insideMissing, 0u);
    EXPECT_EQ(seen.edgeBlended, 0u);

    QProcess& manager = programs.start(QStringLiteral("xcompmgr"), {});
    seen = settledScreen(false);
    EXPECT_FALSE(isShaped()) << "with a compositing manager";
    EXPECT_EQ(seen.outsideCovered, 0u);
    EXPECT_EQ(seen.insideMissing, 0u);
    EXPECT_GT(seen.edgeBlended, 0u);

    manager.kill();
    manager.waitForFinished();
    seen = settledScreen(true);
    EXPECT_TRUE(isShaped()) << "after the compositing manager stopped";
    EXPECT_EQ(seen.outsideCovered, 0u);
    EXPECT_EQ(seen.insideMissing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelShapeOnXServer,
    testing::Values(
        PanelCase { "pillListening", [](Panels& panels) { panels.pill.showListening(); }, pillWindow, pillOutline },
        PanelCase { "pillInsertedAfterAWideError",
            [](Panels& panels) {
                panels.pill.showError(QString(80, QLatin1Char('x')));
                testsupport::runEventLoopUntil([&] { return panels.pill.panel()->isExposed() && panels.pill.panel()->width() > 240; }, 10s);
                panels.pill.showPasted();
            },
            pillWindow, pillOutline },
        PanelCase { "guide",
            [](Panels& panels) { panels.guide.show(false); },
            [](Panels& panels) { return panels.guide.panel()->windowHandle(); },
            // The bar fills the panel, so its outline is in the panel's coordinates.
            [](Panels& panels) { return panels.guide.panel()->findChild<AccessibilityOverlayBarView*>()->outline(); } }),
    [](const testing::TestParamInfo<PanelCase>& row) { return std::string(row.param.name); });

} // namespace
