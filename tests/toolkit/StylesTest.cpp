/*
 * Checks the toggle and push-button styles that are applied to stock Qt widgets: their size, their
 * colours in each appearance, where clicks take effect and what assistive technologies see. Each
 * test applies a style with apply, settles the widget, renders it and samples pixels at points
 * taken from the style's geometry. That geometry is a 36×22 track whose 16-point knob is inset by
 * 3, and buttons padded by 28 plus a 4-point focus-ring band. blended and isNear let the pressed
 * check tolerate rounding when the fill is drawn at 0.85 opacity over the canvas.
 */
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideSecondaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideToggleStyle.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>

using namespace toolkittest;

namespace {

// The colour of a fill seen through opacity over the canvas.
QColor blended(const QColor& fill, qreal opacity)
{
    const QColor canvas = VoxtideTheme::canvas.resolved();
    // Each channel is mixed linearly and rounded to the nearest integer: a fill channel of 200
    // over a canvas channel of 100 at 0.85 gives 200·0.85 + 100·0.15 = 185.
    auto mix = [&](int top, int bottom) { return int(std::lround(top * opacity + bottom * (1 - opacity))); };
    return QColor(mix(fill.red(), canvas.red()), mix(fill.green(), canvas.green()), mix(fill.blue(), canvas.blue()));
}

bool isNear(const QColor& a, const QColor& b)
{
    // Allows a difference of up to 2 in each channel, to absorb rounding in blended fills and in
    // drawn text.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

using ToggleLook = BothAppearances;

TEST_P(ToggleLook, OnIsAnInkCapsuleWithTheCanvasKnobRightOffAHairlineOneWithTheKnobLeft)
{
    QCheckBox toggle;
    VoxtideToggleStyle::apply(&toggle);
    settle(toggle);
    ASSERT_EQ(toggle.size(), QSize(36, 22));
    // Knob centres sit 3 (inset) + 8 (radius) in from each end of the 36-point track: x = 11 on
    // the left and x = 25 on the right, both at mid-height 11.
    const QPointF leftKnob(3 + 8, 11);
    const QPointF rightKnob(36 - 3 - 8, 11);
    const QPointF outline(18, 0.5);

    QImage image = render(toggle);
    // When off, the knob is on the left in inkSecondary, the right of the track is hairline and
    // the outline half a point from the top is inkTertiary.
    EXPECT_EQ(colorAt(image, leftKnob), VoxtideTheme::inkSecondary.resolved());
    EXPECT_EQ(colorAt(image, rightKnob), VoxtideTheme::hairline.resolved());
    EXPECT_EQ(colorAt(image, outline), VoxtideTheme::inkTertiary.resolved());

    toggle.setChecked(true);
    image = render(toggle);
    EXPECT_EQ(colorAt(image, rightKnob), VoxtideTheme::canvas.resolved());
    EXPECT_EQ(colorAt(image, leftKnob), VoxtideTheme::ink.resolved());
    EXPECT_EQ(colorAt(image, outline), VoxtideTheme::ink.resolved());
    // At y = 2.5 the sample is still inside the 3-point inset above the knob, so it shows the ink
    // track; at y = 3.5 it is on the knob.
    EXPECT_EQ(colorAt(image, QPointF(rightKnob.x(), 2.5)), VoxtideTheme::ink.resolved()) << "knob inset by 3";
    EXPECT_EQ(colorAt(image, QPointF(rightKnob.x(), 3.5)), VoxtideTheme::canvas.resolved());
}

INSTANTIATE_TEST_SUITE_P(Appearances, ToggleLook, testing::Bool(), appearanceName);

using ToggleTest = ToolkitTest;

TEST_F(ToggleTest, OnlyAClickOnTheCapsuleFlipsTheValue)
{
    QCheckBox toggle("Play sounds");
    VoxtideToggleStyle::apply(&toggle);
    settle(toggle);
    const int labelWidth = int(std::ceil(QFontMetricsF(toggle.font()).horizontalAdvance("Play sounds")));
    // The width must hold the label, a 48-point gap and the 36-point track; the track is placed at
    // the right edge and centred vertically.
    EXPECT_GE(toggle.width(), labelWidth + 48 + 36);
    const QRect track(toggle.width() - 36, (toggle.height() - 22) / 2, 36, 22);

    // x = 5 is on the label; the value must not change, so only the track takes clicks.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(5, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked()) << "a click on the label does nothing";
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, track.center());
    EXPECT_TRUE(toggle.isChecked());
    // (8, 2) from the track's top-left is near the rounded end but still inside the capsule, so it
    // counts as a click on the track.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, track.topLeft() + QPoint(8, 2));
    EXPECT_FALSE(toggle.isChecked());
}

TEST_F(ToggleTest, AssistiveTechnologiesSeeAStandardToggleWithTheSameValue)
{
    QCheckBox toggle;
    VoxtideToggleStyle::apply(&toggle);
    toggle.setChecked(true);
    settle(toggle);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checked);
    // The toggle has no text, so its accessible name stays empty.
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

// fill and text are references to theme tokens and are resolved only after the fixture has set the
// appearance.
struct ButtonCase {
    const char* name;
    bool isPrimary;
    bool isEnabled;
    const VoxtideColor& fill;
    const VoxtideColor& text;
};

// In this table, disabled secondary keeps the colours of enabled secondary, while disabled primary
// changes both fill and text.
const ButtonCase buttonCases[] = {
    {"primary", true, true, VoxtideTheme::ink, VoxtideTheme::canvas},
    {"primary disabled", true, false, VoxtideTheme::hairline, VoxtideTheme::inkSecondary},
    {"secondary", false, true, VoxtideTheme::hairline, VoxtideTheme::ink},
    {"secondary disabled", false, false, VoxtideTheme::hairline, VoxtideTheme::ink},
};

using ButtonLook = BothAppearances;

TEST_P(ButtonLook, FillTextSizeAndPressedOpacity)
{
    for (const ButtonCase& c : buttonCases) {
        SCOPED_TRACE(c.name);
        QPushButton button("Continue");
        if (c.isPrimary)
            VoxtidePrimaryButtonStyle::apply(&button);
        else
            VoxtideSecondaryButtonStyle::apply(&button);
        button.setEnabled(c.isEnabled);
        settle(button);
        // Shown alone, the button takes the window's focus: the look without focus is wanted here.
        button.clearFocus();
        const int label = int(std::ceil(QFontMetricsF(VoxtideTheme::labelFont()).horizontalAdvance("Continue")));
        // Width is the label width plus 28 plus 4, and height is 28 plus 4; the 4 is the band the
        // focus ring is drawn in. A 60-point label, for example, gives 92×32.
        EXPECT_EQ(button.size(), QSize(label + 28 + 4, 28 + 4)) << "with the focus ring's band";

        // (6, 16) is inside the fill, away from the rounded corners and from the label.
        const QPointF inFill(6, 16);
        QImage image = render(button);
        EXPECT_EQ(colorAt(image, inFill), c.fill.resolved());
        bool hasText = false;
        // Scans the row at mid-height between 16-point margins and stops at the first pixel close
        // to the text colour.
        for (int x = 16; x < button.width() - 16 && !hasText; ++x)
            hasText = isNear(colorAt(image, QPointF(x, 16)), c.text.resolved());
        EXPECT_TRUE(hasText) << "the label is drawn in the text colour";
        // (2.5, 2.5) lies outside the rounded fill, so only the canvas should show there.
        EXPECT_EQ(colorAt(image, QPointF(2.5, 2.5)), VoxtideTheme::canvas.resolved()) << "rounded corner";
        // This point lies in the ring's band above the fill; without focus the band must stay
        // canvas.
        EXPECT_EQ(colorAt(image, QPointF(button.width() / 2.0, 1)), VoxtideTheme::canvas.resolved())
            << "no ring without focus";

        // A pressed button must draw its fill at 0.85 opacity over the canvas, checked within
        // isNear's tolerance.
        button.setDown(true);
        image = render(button);
        EXPECT_TRUE(isNear(colorAt(image, inFill), blended(c.fill.resolved(), 0.85)))
            << colorAt(image, inFill).name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, ButtonLook, testing::Bool(), appearanceName);

} // namespace
