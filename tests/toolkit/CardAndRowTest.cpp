/*
 * Checks the layout and drawing of the group card, the row divider, the settings row and the focus
 * ring. Geometry is measured against font metrics, and colours are read from rendered pixels and
 * compared with theme colours. The look suites are parameterised by BothAppearances, so each runs
 * once per Bool value, in light and in dark. The row tests only measure, so they run once. Widgets
 * are settled before their geometry is read, and the focus test waits for a real window to become
 * active before it moves focus.
 */
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideGroupCard.h"
#include "Voxtide/toolkit/VoxtideKeycap.h"
#include "Voxtide/toolkit/VoxtideRow.h"
#include "Voxtide/toolkit/VoxtideRowDivider.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>

using namespace toolkittest;

namespace {

using CardTest = BothAppearances;

TEST_P(CardTest, ACardWithOneRowDrawsTheCaptionAboveAnOutlinedSurfaceBox)
{
    VoxtideGroupCard card("Audio");
    auto* row = new VoxtideRow("Sounds", "Play a sound when dictation starts", new VoxtideKeycap({}, false, 36, 22));
    card.addContent(row);
    settle(card, 360);
    const QRect box = card.boxRect();
    // The caption height is rounded up to whole points, and the box top must match that rounded
    // value. For example, a 15.2-point caption gives 16, so the box top is 24.
    const int captionHeight = int(std::ceil(QFontMetricsF(VoxtideTheme::captionFont()).height()));
    EXPECT_EQ(box.top(), captionHeight + 8) << "the caption sits 8 points above the box";
    EXPECT_EQ(row->geometry(), box) << "the box adds no margin of its own";

    const QImage image = render(card);
    EXPECT_EQ(colorAt(image, QPointF(box.left() + 8, box.center().y())), VoxtideTheme::surface.resolved());
    // Sampling at top+0.25 and at bottom+0.75 lands in the first and last pixel rows of the box,
    // which is where its one-point outline is drawn.
    EXPECT_EQ(colorAt(image, QPointF(box.center().x(), box.top() + 0.25)), VoxtideTheme::border.resolved());
    EXPECT_EQ(colorAt(image, QPointF(box.center().x(), box.bottom() + 0.75)), VoxtideTheme::border.resolved());
    EXPECT_EQ(colorAt(image, QPointF(box.left() + 1, box.top() + 1)), VoxtideTheme::canvas.resolved())
        << "the corner is rounded with radius 14";
}

TEST_P(CardTest, ADividerIsAnInsetOnePointBorderLine)
{
    VoxtideRowDivider divider;
    settle(divider, 200);
    EXPECT_EQ(divider.height(), 1);
    const QImage image = render(divider);
    // Samples at half-point centres on either side of x=16 and x=184 fix both ends of the line.
    // With settle given 200, the line starts 16 points in from each edge.
    EXPECT_EQ(colorAt(image, QPointF(15.5, 0.5)), VoxtideTheme::canvas.resolved());
    EXPECT_EQ(colorAt(image, QPointF(16.5, 0.5)), VoxtideTheme::border.resolved());
    EXPECT_EQ(colorAt(image, QPointF(183.5, 0.5)), VoxtideTheme::border.resolved());
    EXPECT_EQ(colorAt(image, QPointF(184.5, 0.5)), VoxtideTheme::canvas.resolved());
}

INSTANTIATE_TEST_SUITE_P(Appearances, CardTest, testing::Bool(), appearanceName);

using RowTest = ToolkitTest;

TEST_F(RowTest, TheControlSitsAtTheTrailingEndAndTheTextKeepsItsRoom)
{
    const QString description = "Transcribe with a model that is larger and slower";
    VoxtideRow row("Model", description, new VoxtideKeycap({}, false, 80, 28));
    settle(row);
    const QFontMetricsF name(VoxtideTheme::labelFont());
    const QFontMetricsF detail(VoxtideTheme::detailFont());
    const int textWidth = int(std::ceil(std::max(name.horizontalAdvance("Model"), detail.horizontalAdvance(description))));
    // The natural width is a leading 16, the wider of name and description, a 48 gap, the 80-wide
    // control and a trailing 16. A 200-wide description gives 360.
    EXPECT_EQ(row.width(), 16 + textWidth + 48 + 80 + 16);
    // The control is aligned 16 from the trailing edge and centred vertically. Integer division
    // rounds its top down.
    EXPECT_EQ(row.control()->geometry(), QRect(row.width() - 16 - 80, (row.height() - 28) / 2, 80, 28));
    EXPECT_EQ(row.shownDescription(), description);

    // The minimum width counts only the name, so the description may be shortened below its
    // natural width.
    EXPECT_EQ(row.minimumSizeHint().width(), 16 + int(std::ceil(name.horizontalAdvance("Model"))) + 48 + 80 + 16)
        << "the name keeps its width";
    row.resize(row.minimumSizeHint().width() + 40, row.height());
    QCoreApplication::processEvents();
    // QRect::right() is left+width-1, so a control that ends 16 points from the edge reports
    // width-17.
    EXPECT_EQ(row.control()->geometry().right(), row.width() - 17);
    EXPECT_TRUE(row.shownDescription().endsWith(QChar(0x2026))) << row.shownDescription().toStdString();
    // The shortened description must fit between the leading 16 and the 48 gap before the control.
    EXPECT_LE(detail.horizontalAdvance(row.shownDescription()), row.control()->x() - 48 - 16);
}

TEST_F(RowTest, HeightIsTheTallerOfTextAndControlPlusTwelveAboveAndBelow)
{
    VoxtideRow small("Sounds", "On", new VoxtideKeycap({}, false, 36, 22));
    VoxtideRow tall("Sounds", "On", new VoxtideKeycap({}, false, 36, 96));
    settle(small);
    settle(tall);
    // The text height is the name line, a 2-point gap and the detail line, each rounded up
    // separately. For example, 16+2+15 = 33 makes the small row 12+33+12 = 57, while the 96-high
    // control sets the tall row to 120.
    const int text = int(std::ceil(QFontMetricsF(VoxtideTheme::labelFont()).height())) + 2
        + int(std::ceil(QFontMetricsF(VoxtideTheme::detailFont()).height()));
    EXPECT_EQ(small.height(), 12 + std::max(text, 22) + 12);
    EXPECT_EQ(tall.height(), 12 + 96 + 12);
}

using FocusRingTest = BothAppearances;

TEST_P(FocusRingTest, AFocusedContentGetsATwoPointInkBandThatMovesNothing)
{
    QWidget window;
    // A second focusable button lets the test move focus off the ring's content.
    auto* other = new QPushButton("Other", &window);
    auto* ring = new VoxtideFocusRing(new QPushButton("Open Settings"), 8, &window);
    ring->move(0, 40);
    settle(window);
    window.activateWindow();
    // Focus changes take effect only once the window is active, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect content = ring->content()->geometry();
    // The content sits 2 in from each side, so the ring keeps a 2-point band all round it.
    EXPECT_EQ(content.topLeft(), QPoint(2, 2));
    EXPECT_EQ(ring->size(), content.size() + QSize(4, 4));

    other->setFocus();
    QCoreApplication::processEvents();
    // y=1 lies in the middle of the top band, above the content.
    const QPointF band(content.center().x(), 1);
    EXPECT_EQ(colorAt(render(*ring), band), VoxtideTheme::canvas.resolved()) << "no ring without focus";

    ring->content()->setFocus();
    QCoreApplication::processEvents();
    const QImage focused = render(*ring);
    EXPECT_EQ(colorAt(focused, band), VoxtideTheme::ink.resolved());
    EXPECT_EQ(colorAt(focused, QPointF(1, content.center().y())), VoxtideTheme::ink.resolved());
    EXPECT_EQ(ring->content()->geometry(), content) << "focus does not move the layout";
}

INSTANTIATE_TEST_SUITE_P(Appearances, FocusRingTest, testing::Bool(), appearanceName);

} // namespace
