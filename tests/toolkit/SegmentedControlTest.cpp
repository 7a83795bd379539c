/*
 * Checks the segmented control. Each segment is its label plus 12 on each side and 24 high. The
 * segments sit in a hairline track inset by the focus band, and the selected segment is filled
 * with ink. A click anywhere in a segment emits activated with that segment's value, even when it
 * is already selected. Keys and clicks in the focus band emit nothing. setSelection changes the
 * drawing, and an unknown value or an empty list leaves nothing selected.
 */
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

using namespace toolkittest;

namespace {

const QList<VoxtideSegment> modes{{"hold", "Hold"}, {"toggle", "Toggle"}};

using SegmentedControlLook = BothAppearances;

TEST_P(SegmentedControlLook, TheSelectedSegmentIsAnInkFillOnTheHairlineTrack)
{
    VoxtideSegmentedControl control(modes, "toggle");
    settle(control);
    const QImage image = render(control);
    const QRect hold = control.segmentRect(0);
    const QRect toggle = control.segmentRect(1);
    // Sampling 4 points in from a segment's left edge, at mid height, reads that segment's fill.
    EXPECT_EQ(colorAt(image, QPointF(toggle.left() + 4, toggle.center().y())), VoxtideTheme::ink.resolved());
    EXPECT_EQ(colorAt(image, QPointF(hold.left() + 4, hold.center().y())), VoxtideTheme::hairline.resolved());
    EXPECT_EQ(colorAt(image, QPointF(hold.center().x(), hold.top() - 1)), VoxtideTheme::hairline.resolved())
        << "the track reaches 2 points around the segments";
}

INSTANTIATE_TEST_SUITE_P(Appearances, SegmentedControlLook, testing::Bool(), appearanceName);

using SegmentedControlTest = ToolkitTest;

TEST_F(SegmentedControlTest, SegmentsAreTheirLabelPlusTwelveEachSideAndTwentyFourHigh)
{
    VoxtideSegmentedControl control(modes, "hold");
    settle(control);
    const QFontMetricsF metrics(VoxtideTheme::labelFont());
    // If Hold measures 30 and Toggle 42, the segments are 54 and 66 wide, the track is 124 by 28
    // and the control is 128 by 32.
    const int hold = int(std::ceil(metrics.horizontalAdvance("Hold"))) + 24;
    const int toggle = int(std::ceil(metrics.horizontalAdvance("Toggle"))) + 24;
    // Segments start at 4: 2 for the focus band and 2 for the track's padding.
    EXPECT_EQ(control.segmentRect(0), QRect(4, 4, hold, 24));
    EXPECT_EQ(control.segmentRect(1), QRect(4 + hold, 4, toggle, 24));
    EXPECT_EQ(control.trackRect(), QRect(2, 2, hold + toggle + 4, 28));
    EXPECT_EQ(control.size(), QSize(hold + toggle + 8, 32)) << "with the focus ring's band";
}

TEST_F(SegmentedControlTest, AClickStoresTheSegmentsValueAlsoWhenAlreadySelected)
{
    VoxtideSegmentedControl control(modes, "toggle");
    settle(control);
    QSignalSpy stored(&control, &VoxtideSegmentedControl::activated);
    // Margins of a segment take clicks too.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).topLeft() + QPoint(1, 1));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), "hold");
    EXPECT_EQ(control.selection().toString(), "hold");
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1][0].toString(), "hold");
    // (1,1) lies in the two-point focus band, outside the track.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(stored.size(), 2) << "the focus band is no segment";
}

TEST_F(SegmentedControlTest, KeysChangeNothingButFocusShowsTheRing)
{
    QWidget window;
    auto* control = new VoxtideSegmentedControl(modes, "hold", &window);
    settle(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    control->setFocus();
    QSignalSpy stored(control, &VoxtideSegmentedControl::activated);
    // Arrow keys and activation keys are all tried, and none may change the selection.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return, Qt::Key_Down})
        QTest::keyClick(control, key);
    EXPECT_EQ(stored.size(), 0);
    EXPECT_EQ(control->selection().toString(), "hold");
    const QImage image = render(*control);
    EXPECT_EQ(colorAt(image, QPointF(control->width() / 2.0, 1)), VoxtideTheme::ink.resolved());
}

TEST_F(SegmentedControlTest, SelectionSetElsewhereRedrawsAndUnknownValuesSelectNothing)
{
    VoxtideSegmentedControl control(modes, "hold");
    settle(control);
    control.setSelection("toggle");
    const QPointF toggle(control.segmentRect(1).left() + 4, control.segmentRect(1).center().y());
    EXPECT_EQ(colorAt(render(control), toggle), VoxtideTheme::ink.resolved());
    // An unknown value selects no segment, so both segments show the track colour.
    control.setSelection("neither");
    const QImage image = render(control);
    for (const qsizetype i : {0, 1})
        EXPECT_EQ(colorAt(image, QPointF(control.segmentRect(i).left() + 4, control.segmentRect(i).center().y())),
            VoxtideTheme::hairline.resolved());
}

TEST_F(SegmentedControlTest, NoOptionsDrawsOnlyTheTrack)
{
    VoxtideSegmentedControl control({}, {});
    settle(control);
    // With no segments the track is only its 4 points of padding wide, and (4,16) lies inside it.
    EXPECT_EQ(control.trackRect(), QRect(2, 2, 4, 28));
    EXPECT_EQ(colorAt(render(control), QPointF(4, 16)), VoxtideTheme::hairline.resolved());
}

} // namespace
