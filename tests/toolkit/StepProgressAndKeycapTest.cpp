/*
 * Checks the step progress indicator and the keycap widget in both light and dark appearances.
 * Each widget is rendered into an image and the colours of chosen pixels are compared. The step
 * cases drive VoxtideStepProgress through ordinary, past-the-end, negative and zero-total steps,
 * and check its caption, accessible name and the colour of each dot. The keycap tests compare face
 * and legend pixels before and after setLive. Each widget is settled before it is rendered, so its
 * size is fixed first, and colours are resolved against the appearance the BothAppearances fixture
 * set.
 */
#include "Voxtide/toolkit/VoxtideKeycap.h"
#include "Voxtide/toolkit/VoxtideStepProgress.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QAccessible>

using namespace toolkittest;

namespace {

struct StepCase {
    qint64 current;
    qint64 total;
    const char* caption;
    const char* accessibleName;
    // Index of the one dot expected in ink; every other dot is expected in hairline, and every dot
    // is hairline when this is -1.
    qint64 inkDot; // -1: none
};

// current counts from zero and the caption from one: {0, 5} reads "1 of 5". Out-of-range steps
// such as 5 of 5 or -1 still print current + 1 but leave no dot in ink.
const StepCase stepCases[] = {
    {0, 5, "1 of 5", "Step 1 of 5", 0},
    {1, 5, "2 of 5", "Step 2 of 5", 1},
    {4, 5, "5 of 5", "Step 5 of 5", 4},
    {5, 5, "6 of 5", "Step 6 of 5", -1},
    {-1, 3, "0 of 3", "Step 0 of 3", -1},
    {0, 0, "1 of 0", "Step 1 of 0", -1},
};

using StepProgressTest = BothAppearances;

TEST_P(StepProgressTest, DotsCaptionAndAccessibleName)
{
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE(c.caption);
        VoxtideStepProgress progress(c.current, c.total);
        settle(progress);
        EXPECT_EQ(progress.caption(), c.caption);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&progress);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.accessibleName);
        // Only the name is exposed; the dots are not separate accessible children.
        EXPECT_EQ(accessible->childCount(), 0);

        const QImage image = render(progress);
        for (qint64 i = 0; i < c.total; ++i) {
            const QRect dot = progress.dotRect(i);
            EXPECT_EQ(dot.size(), QSize(8, 8));
            // Each 8-point dot is followed by a 4-point gap, so dot i starts at i·12; dot 2, for
            // example, starts at x = 24.
            EXPECT_EQ(dot.x(), i * 12) << "8-point dots 4 apart";
            EXPECT_EQ(colorAt(image, dot.center()),
                (i == c.inkDot ? VoxtideTheme::ink : VoxtideTheme::hairline).resolved())
                << "dot " << i;
        }
        // With a total of 0 the dot loop never runs, so the left edge at mid-height is sampled
        // instead to show there is only canvas.
        if (c.total == 0) {
            EXPECT_EQ(colorAt(image, QPointF(1, progress.height() / 2.0)), VoxtideTheme::canvas.resolved())
                << "no dot";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, StepProgressTest, testing::Bool(), appearanceName);

TEST_F(ToolkitTest, StepProgressRenamesItselfWhenTheStepChanges)
{
    VoxtideStepProgress progress(0, 5);
    // setStep(2, 5) moves to the third step, so both the caption and the accessible name must
    // change from their "1 of 5" forms.
    progress.setStep(2, 5);
    EXPECT_EQ(progress.accessibleName(), "Step 3 of 5");
    EXPECT_EQ(progress.caption(), "3 of 5");
}

using KeycapTest = BothAppearances;

TEST_P(KeycapTest, ALiveKeyIsAccentWithOnAccentLegendAtTheBottomLeft)
{
    VoxtideKeycap key(QString("⌥ right"), false, 96, 72);
    settle(key);
    EXPECT_EQ(key.size(), QSize(96, 72));
    QImage image = render(key);
    // (60, 12) is on the key's face away from the bottom-left legend, so it shows the hairline
    // face of a key that is not live.
    EXPECT_EQ(colorAt(image, QPointF(60, 12)), VoxtideTheme::hairline.resolved());
    EXPECT_EQ(colorAt(image, QPointF(0.5, 0.5)), VoxtideTheme::canvas.resolved()) << "rounded corner";

    // Counts pixels of exactly the given colour, split by whether they fall in the legend band: x
    // ≥ 8 and 42 ≤ y < 64, which is 8 points in from the left and bottom edges with a band 22
    // points tall.
    auto legendPixels = [](const QImage& picture, const QColor& color) {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 72; ++y) {
            for (int x = 0; x < 96; ++x) {
                // The picture is drawn at scale 2, so sampling at +0.25 reads the top-left pixel
                // of each point's 2×2 block.
                if (colorAt(picture, QPointF(x + 0.25, y + 0.25)) != color)
                    continue;
                const bool inLegendArea = x >= 8 && y >= 72 - 8 - 22 && y < 72 - 8;
                (inLegendArea ? inside : outside) += 1;
            }
        }
        return std::pair(inside, outside);
    };
    auto [inside, outside] = legendPixels(image, VoxtideTheme::ink.resolved());
    EXPECT_GT(inside, 10) << "legend in ink, 8 points in from the bottom-left corner";
    EXPECT_EQ(outside, 0);

    // Going live changes the face to accent and the legend to onAccent, so the same count is run
    // again with the new legend colour.
    key.setLive(true);
    image = render(key);
    EXPECT_EQ(colorAt(image, QPointF(60, 12)), VoxtideTheme::accent.resolved());
    std::tie(inside, outside) = legendPixels(image, VoxtideTheme::onAccent.resolved());
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

TEST_P(KeycapTest, AKeyWithoutLegendIsThePlainKey)
{
    VoxtideKeycap key(std::nullopt, false, 40, 40);
    settle(key);
    const QImage image = render(key);
    // With no legend, the whole inner area, kept 4 points from each edge to avoid the rounded
    // corners, must be plain hairline.
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 36; ++x)
            ASSERT_EQ(colorAt(image, QPointF(x, y)), VoxtideTheme::hairline.resolved());
}

INSTANTIATE_TEST_SUITE_P(Appearances, KeycapTest, testing::Bool(), appearanceName);

} // namespace
