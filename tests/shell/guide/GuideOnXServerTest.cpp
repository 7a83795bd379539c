// The guide on a real X server, next to another program whose window has the keyboard focus: its
// icon drags the program's file by XDND to a window that takes drops, and its close button closes
// it, without the focus ever moving.
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayCloseButton.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/shell/guide/DraggableAppIcon.h"
#include "tests/support/EventLoop.h"
#include "tests/support/XTestInput.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A window that takes file drops and remembers what it was offered.
class DropTarget : public QWidget {
public:
    // Fixed geometry puts the target away from the guide panel, so drags must cross to reach it.
    DropTarget()
    {
        setAcceptDrops(true);
        setGeometry(40, 40, 240, 160);
    }

    QList<QUrl> droppedUrls;
    Qt::DropActions offeredActions;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Records the actions offered when the drag enters, so the test can check that copying is
        // the only one.
        offeredActions = event->possibleActions();
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        droppedUrls = event->mimeData()->urls();
        event->acceptProposedAction();
    }
};

void settle(std::chrono::milliseconds time)
{
    // The predicate never holds, so this just runs the event loop for the given time and lets X
    // events arrive.
    testsupport::runEventLoopUntil([] { return false; }, time);
}

class GuideOnXServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.isOpen());
        const unsigned long before = input.inputFocus();
        probe.start(QStringLiteral(FOCUS_PROBE), {});
        // Focus has moved to the probe program's window. Every test ends by checking it is still
        // there, which shows the guide never took the focus.
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return input.inputFocus() != before; }));
        focusedWindow = input.inputFocus();
        guide.show(false);
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return guide.panel()->windowOpacity() >= 1; }, 5s));
        settle(300ms);
    }
    void TearDown() override
    {
        probe.kill();
        probe.waitForFinished();
    }

    AccessibilityOverlayBarView& bar() { return *guide.panel()->findChild<AccessibilityOverlayBarView*>(); }
    static QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::XTestInput input;
    QProcess probe;
    unsigned long focusedWindow = 0;
    // Built without a clock, so polling, fades and timeouts run in real time against the X server.
    // It is destroyed before the probe is killed in TearDown.
    AccessibilityOverlayController guide;
};

TEST_F(GuideOnXServer, TheIconDragsTheProgramForCopying)
{
    DropTarget target;
    target.show();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return target.isVisible(); }));
    settle(300ms);

    const QPoint icon = centreOf(*bar().icon());
    input.movePointer(icon);
    input.pressButton();
    // (2, 2) is about 2.83 points, under the drag threshold, so the press does not drag yet. The
    // later move of (12, 2) starts the drag and blocks inside its own loop.
    input.movePointer(icon + QPoint(2, 2));
    settle(300ms);
    // The drag runs its own event loop: the rest of the gesture comes from timers inside it.
    QTimer::singleShot(400ms, [&] { input.movePointer(centreOf(target) + QPoint(-10, 0)); });
    QTimer::singleShot(800ms, [&] { input.movePointer(centreOf(target)); });
    QTimer::singleShot(1400ms, [&] { input.releaseButton(); });
    input.movePointer(icon + QPoint(12, 2));

    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return !target.droppedUrls.isEmpty(); }, 20s));
    EXPECT_EQ(target.droppedUrls, QList { AccessibilityOverlayBarView::draggedLocation() });
    EXPECT_EQ(target.offeredActions, Qt::CopyAction);
    EXPECT_EQ(bar().icon()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

TEST_F(GuideOnXServer, AGrantDuringADragClosesTheGuideButKeepsTheIconUntilTheDragHasEnded)
{
    const QPointer<AccessibilityOverlayPanel> panel = guide.panel();
    const QPointer<DraggableAppIcon> icon = bar().icon();
    bool granted = false;
    bool closedDuringTheDrag = false;
    bool iconKeptDuringTheDrag = false;
    bool panelHiddenDuringTheDrag = false;
    // The drag runs its own event loop: the grant, the dismissal, the fade and the release all come
    // while it runs, watched from a timer inside it.
    QTimer watch;
    watch.setInterval(20ms);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // On the first tick that finds the icon dragging, trust is granted once; the controller's
        // real-time poll then notices it.
        if (!granted && !icon.isNull() && icon->isDragging()) {
            platform.accessibilityTrust().trusted = true;
            granted = true;
        } else if (granted && !closedDuringTheDrag && guide.panel() == nullptr) {
            closedDuringTheDrag = true;
            iconKeptDuringTheDrag = !icon.isNull() && icon->isDragging();
            panelHiddenDuringTheDrag = !panel.isNull() && !panel->isVisible();
            input.movePointer(centreOf(*icon) + QPoint(60, -40));
            input.releaseButton();
            watch.stop();
        }
    });
    watch.start();

    const QPoint start = centreOf(*icon);
    input.movePointer(start);
    input.pressButton();
    input.movePointer(start + QPoint(12, 2));

    // The panel is destroyed only after the drag has ended. The icon goes with it, as the later
    // check shows.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return panel.isNull(); }, 30s))
        << "granted " << granted << ", closed during the drag " << closedDuringTheDrag;
    EXPECT_TRUE(closedDuringTheDrag);
    EXPECT_TRUE(iconKeptDuringTheDrag);
    EXPECT_TRUE(panelHiddenDuringTheDrag);
    EXPECT_TRUE(icon.isNull());
    EXPECT_TRUE(guide.isGranted());
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

TEST_F(GuideOnXServer, DraggingTheBackgroundMovesThePanel)
{
    const QPoint start = guide.panel()->geometry().topLeft();
    // Between the text and the arrow: the bar's own background.
    const QPoint grip = guide.panel()->mapToGlobal(QPoint(300, AccessibilityOverlayController::panelHeight / 2));
    input.movePointer(grip);
    input.pressButton();
    input.movePointer(grip + QPoint(15, -10));
    input.movePointer(grip + QPoint(30, -20));
    input.releaseButton();
    // The panel must move by exactly the pointer's total motion of (30, −20).
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return guide.panel()->geometry().topLeft() == start + QPoint(30, -20); }, 10s))
        << "at " << guide.panel()->geometry().x() << "," << guide.panel()->geometry().y();
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

TEST_F(GuideOnXServer, TheCloseButtonClosesItWithoutTakingTheFocus)
{
    // A real click through XTest, so the focus check covers the button as well as the panel.
    input.clickAt(centreOf(*bar().closeButton()));
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return guide.panel() == nullptr; }, 10s));
    EXPECT_EQ(input.inputFocus(), focusedWindow);
}

} // namespace
