/*
 * Exercises the guide's bar view through a fake platform and a manually advanced clock. Each
 * fixture shows the controller's panel and waits until its fade-in reaches full opacity. It then
 * sends synthetic mouse and enter events directly to the draggable icon and counts the QDrag
 * children the icon has created. The drag tests cover the movement threshold, which button may
 * drag, and the drag's payload, hot spot and cursor. Other tests cover the arrow's bounce stopping
 * at a grant, the close button, the two looks saved as pictures, and which file the icon offers.
 */
#include "Voxtide/platform/fake/FakeAccessibilityTrust.h"
#include "Voxtide/platform/fake/FakePlatform.h"
#include "Voxtide/shell/guide/AccessibilityOverlayBarView.h"
#include "Voxtide/shell/guide/AccessibilityOverlayCloseButton.h"
#include "Voxtide/shell/guide/AccessibilityOverlayController.h"
#include "Voxtide/shell/guide/AccessibilityOverlayPanel.h"
#include "Voxtide/shell/guide/DraggableAppIcon.h"
#include "tests/shell/ManualMainQueueClock.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class GuideBar : public testing::Test {
protected:
    GuideBar()
    {
        // Passing false keeps the settings pane from opening, as the controller tests show.
        // Waiting for full opacity ensures the panel, bar and icon exist before any test touches
        // them.
        guide.show(false);
        testsupport::runEventLoopUntil([&] { return guide.panel()->windowOpacity() >= 1; }, 5s);
    }

    // Valid only while the guide is showing; after a dismissal has finished, panel() is null.
    AccessibilityOverlayBarView& bar() { return *guide.panel()->findChild<AccessibilityOverlayBarView*>(); }
    DraggableAppIcon& icon() { return *bar().icon(); }
    void grant()
    {
        platform.accessibilityTrust().trusted = true;
        // Setting the trust flag alone changes nothing until the controller's next poll. That poll
        // runs only when the manual clock is advanced by one poll interval.
        clock.advance(AccessibilityOverlayController::pollInterval);
    }

    // Mouse events at points of the icon, in fractions of a point.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The scene position is the icon-local point plus the icon's offset inside its window. For
        // example, an icon at (8, 10) in its window turns a press at (20, 20) into scene point
        // (28, 30).
        const QPointF scene = at + icon().mapTo(icon().window(), QPointF());
        QMouseEvent event(type, at, scene, icon().mapToGlobal(at), button, buttons, Qt::NoModifier);
        // sendEvent delivers synchronously, so drags() can be checked right after the call without
        // running the event loop.
        QCoreApplication::sendEvent(&icon(), &event);
    }
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton) { send(QEvent::MouseButtonPress, at, button, button); }
    // Like a real move, the event carries NoButton as its cause and the held button only in the
    // buttons mask.
    void moveTo(QPointF at, Qt::MouseButton held = Qt::LeftButton) { send(QEvent::MouseMove, at, Qt::NoButton, held); }
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton) { send(QEvent::MouseButtonRelease, at, button, Qt::NoButton); }
    void hover()
    {
        // All three positions are the same point inside the icon; the tests only need the icon to
        // see an enter.
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&icon(), &event);
    }
    // The drags begun so far; Qt deletes each on a later turn of the event loop.
    QList<QDrag*> drags() { return icon().findChildren<QDrag*>(); }

    // Member order matters: the fake platform is installed first, and the clock is built before
    // the controller that takes it by reference.
    platform::FakePlatform& platform = platform::FakePlatform::install();
    testsupport::ManualMainQueueClock clock;
    AccessibilityOverlayController guide { clock };
};

struct MoveCase {
    const char* name;
    QPointF by;
    bool drags;
};

class GuideIconMove : public GuideBar, public testing::WithParamInterface<MoveCase> { };

// The rows put the threshold on the straight-line distance, and a move of exactly 3 does not drag.
// Along the diagonal, 2.12·√2 ≈ 2.998 stays under 3, while 2.13·√2 ≈ 3.012 passes it.
TEST_P(GuideIconMove, StartsADragOnlyPastThreePoints)
{
    const QPointF start(20, 20);
    press(start);
    moveTo(start + GetParam().by);
    EXPECT_EQ(drags().size(), GetParam().drags ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, GuideIconMove,
    testing::Values(MoveCase { "threeAcross", QPointF(3, 0), false },
        MoveCase { "threeUp", QPointF(0, -3), false },
        MoveCase { "threePointZeroOneAcross", QPointF(3.01, 0), true },
        MoveCase { "diagonalJustOver", QPointF(2.13, 2.13), true },
        MoveCase { "diagonalJustUnder", QPointF(2.12, 2.12), false }),
    [](const testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

struct ButtonCase {
    const char* name;
    Qt::MouseButton button;
    bool drags;
};

class GuideIconButton : public GuideBar, public testing::WithParamInterface<ButtonCase> { };

// Each case moves 10 then another 14 points with the button held, far past the threshold. Only the
// left button ends up with a drag.
TEST_P(GuideIconButton, OnlyThePrimaryButtonDrags)
{
    press(QPointF(20, 20), GetParam().button);
    moveTo(QPointF(30, 20), GetParam().button);
    moveTo(QPointF(40, 30), GetParam().button);
    release(QPointF(40, 30), GetParam().button);
    EXPECT_EQ(drags().size(), GetParam().drags ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GuideIconButton,
    testing::Values(ButtonCase {"primary", Qt::LeftButton, true}, ButtonCase {"secondary", Qt::RightButton, false},
        ButtonCase {"middle", Qt::MiddleButton, false}),
    [](const testing::TestParamInfo<ButtonCase>& row) { return std::string(row.param.name); });

// The right press and release come while the left button is still held. The later move, 10 points
// away, must still start the left button's drag.
TEST_F(GuideBar, ASecondaryClickDuringAPrimaryPressLeavesItsDragToCome)
{
    press(QPointF(20, 20));
    press(QPointF(20, 20), Qt::RightButton);
    release(QPointF(20, 20), Qt::RightButton);
    moveTo(QPointF(30, 20));
    EXPECT_EQ(drags().size(), 1);
}

TEST_F(GuideBar, DragsTheFileForCopyingAloneAndEndsOnTheArrow)
{
    press(QPointF(20, 20));
    moveTo(QPointF(30, 20));
    ASSERT_EQ(drags().size(), 1);
    const QDrag& drag = *drags().front();
    EXPECT_EQ(drag.supportedActions(), Qt::CopyAction);
    EXPECT_EQ(drag.mimeData()->urls(), QList { AccessibilityOverlayBarView::draggedLocation() });
    EXPECT_TRUE(drag.mimeData()->urls().front().isLocalFile());
    EXPECT_FALSE(drag.pixmap().isNull());
    // The hot spot equals the press point within the icon, so the picture stays under the pointer
    // where it was grabbed.
    EXPECT_EQ(drag.hotSpot(), QPoint(20, 20));
    EXPECT_EQ(icon().cursor().shape(), Qt::ArrowCursor);
}

// The later moves after the drag began must not start more drags. The first QDrag is still a
// child, since no event loop turn has deleted it, so the second press brings the count to 2.
TEST_F(GuideBar, OnePressStartsOneDrag)
{
    press(QPointF(20, 20));
    moveTo(QPointF(25, 20));
    moveTo(QPointF(35, 30));
    moveTo(QPointF(5, 5));
    release(QPointF(5, 5));
    EXPECT_EQ(drags().size(), 1);
    press(QPointF(20, 20));
    moveTo(QPointF(25, 20));
    EXPECT_EQ(drags().size(), 2) << "the next press drags again";
}

TEST_F(GuideBar, APressWithoutADragLeavesTheOpenHandOverTheIcon)
{
    hover();
    EXPECT_TRUE(icon().isHovered());
    press(QPointF(20, 20));
    // A move of (2, 2) is about 2.83 points, under the threshold, so the press ends without a
    // drag.
    moveTo(QPointF(22, 22));
    release(QPointF(22, 22));
    EXPECT_TRUE(drags().isEmpty());
    EXPECT_EQ(icon().cursor().shape(), Qt::OpenHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&icon(), &leave);
    EXPECT_EQ(icon().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GuideBar, TheArrowBouncesUntilTheGrant)
{
    EXPECT_TRUE(bar().arrowBounce());
    // A negative offset is the arrow rising and an offset above 1 is it falling; both must occur
    // within the time allowed.
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return bar().arrowOffset() < 0; }, 10s)) << "it rises";
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return bar().arrowOffset() > 1; }, 10s)) << "and falls again";
    grant();
    const qreal offset = bar().arrowOffset();
    // Runs the event loop for 200 ms with a predicate that never holds, giving any animation time
    // to move the arrow.
    testsupport::runEventLoopUntil([] { return false; }, 200ms);
    EXPECT_EQ(bar().arrowOffset(), offset) << "the arrow is gone and still";
}

TEST_F(GuideBar, TheCloseButtonDismisses)
{
    QTest::mouseClick(bar().closeButton(), Qt::LeftButton);
    // The click cancels everything scheduled on the manual clock, both the poll and the timeout.
    // The panel itself goes only after its fade-out.
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return guide.panel() == nullptr; }, 5s));
}

// How many of the picture's pixels are clearly green (the check of the granted look).
int greenPixels(const QImage& image)
{
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts only when its green is high and its red and blue are both low, so
            // white, grey and the other colours are left out.
            green += pixel.green() > 150 && pixel.red() < 120 && pixel.blue() < 140;
        }
    return green;
}

TEST_F(GuideBar, BothLooksArePictured)
{
    // The folder comes from a build-time definition; the saved pictures are for looking at, and
    // the checks rely on the in-memory images.
    const QString folder = QStringLiteral(VOXTIDE_PICTURES_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage waiting = guide.panel()->grab().toImage();
    EXPECT_TRUE(waiting.save(folder + "/guide-not-granted.png"));
    EXPECT_TRUE(bar().icon()->isVisible());
    // Before the grant, no pixel passes the green test. After the grant, more than 40 must pass.
    EXPECT_EQ(greenPixels(waiting), 0);
    grant();
    const QImage granted = guide.panel()->grab().toImage();
    EXPECT_TRUE(granted.save(folder + "/guide-granted.png"));
    EXPECT_GT(greenPixels(granted), 40);
    EXPECT_NE(waiting, granted);
}

struct LocationCase {
    const char* name;
    bool installed;
};

// This uses no fixture because draggedLocation is static and needs no panel.
class GuideDraggedLocation : public testing::TestWithParam<LocationCase> { };

TEST_P(GuideDraggedLocation, IsTheDesktopEntryWhenInstalledElseTheProgram)
{
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    const QString entry = dataHome.filePath("applications/voxtide.desktop");
    if (GetParam().installed) {
        ASSERT_TRUE(QDir().mkpath(dataHome.filePath("applications")));
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Voxtide\nExec=voxtide\n");
    }
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // Pointing XDG_DATA_HOME at the empty temporary folder means only the entry this test writes
    // can be found. The variable is put back right after the call, before the assertions.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    const QUrl location = AccessibilityOverlayBarView::draggedLocation();
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_EQ(location, QUrl::fromLocalFile(GetParam().installed ? entry : QCoreApplication::applicationFilePath()));
}

INSTANTIATE_TEST_SUITE_P(Installs, GuideDraggedLocation,
    testing::Values(LocationCase { "installed", true }, LocationCase { "notInstalled", false }),
    [](const testing::TestParamInfo<LocationCase>& row) { return std::string(row.param.name); });

} // namespace
