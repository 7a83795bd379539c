/*
 * Checks the toolkit's drawing helpers by testing whether chosen points fall inside painter paths.
 * The helpers are the continuous-corner rectangles and capsules from VoxtideShape and the symbol
 * outlines from VoxtideSymbols. Each test builds a path from a known rectangle, radius or font, so
 * every expected point follows from those inputs. No fixture or fake platform is involved.
 */
#include "Voxtide/toolkit/VoxtideShape.h"
#include "Voxtide/toolkit/VoxtideSymbols.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QApplication>

using namespace toolkittest;
using Symbol = VoxtideSymbols::Symbol;

namespace {

TEST(VoxtideShapeTest, ContinuousCornersStayInsideTheRectAndReachItsEdges)
{
    const QRectF rect(0, 0, 100, 60);
    const QPainterPath path = VoxtideShape::continuousRect(rect, 14);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(QPointF(50, 0.5)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 30)));
    // (1,1) lies inside the 14-point corner radius but away from both edges, so any rounding of
    // the corner must remove it.
    EXPECT_FALSE(path.contains(QPointF(1, 1))) << "the corner is rounded off";
    // The corner eases in: 14 points along the edge a circular corner would have left the edge.
    EXPECT_TRUE(path.contains(QPointF(14.5, 0.4)));
    // At the diagonal it cuts about as deep as a circular corner of the same radius.
    const qreal circularDepth = 14 * (1 - 1 / std::sqrt(2.0));
    // circularDepth is 14·(1−0.7071) ≈ 4.10, so the probes sit near 3.30 (cut away) and 4.90
    // (filled); the 0.8 margin lets the continuous curve differ a little from a circle.
    EXPECT_FALSE(path.contains(QPointF(circularDepth - 0.8, circularDepth - 0.8)));
    EXPECT_TRUE(path.contains(QPointF(circularDepth + 0.8, circularDepth + 0.8)));
}

TEST(VoxtideShapeTest, ARadiusTooLargeForTheRectGivesACapsule)
{
    const QRectF track(0, 0, 36, 22);
    // Radius 11 is half the 22-point height, so each end becomes a full half-disc; (0.5, 11) is
    // the leftmost point of the left end at mid-height and must stay filled.
    const QPainterPath path = VoxtideShape::continuousRect(track, 11);
    EXPECT_EQ(path.boundingRect(), track);
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 11)));
    EXPECT_TRUE(path.contains(QPointF(18, 0.5)));
    // x = 11 is where the straight top edge starts after the 11-point end cap, so the capsule must
    // already be filled there half a point below the top.
    EXPECT_TRUE(VoxtideShape::capsule(track).contains(QPointF(11, 0.5)));
}

TEST(VoxtideSymbolsTest, EverySymbolFillsPartOfItsBoxAndStaysInside)
{
    QFont font = QApplication::font();
    font.setPointSizeF(14);
    font.setWeight(QFont::Bold);
    // Only these eleven symbols are checked; the loop covers exactly this list.
    for (const Symbol symbol : {Symbol::chevronUp, Symbol::chevronDown, Symbol::checkmarkCircle,
             Symbol::checkmarkCircleFill, Symbol::xmark, Symbol::xmarkCircleFill,
             Symbol::exclamationmarkTriangle, Symbol::exclamationmarkTriangleFill, Symbol::arrowUp,
             Symbol::arrowDownCircle, Symbol::trash}) {
        // Failures are tagged with the enum's integer value.
        SCOPED_TRACE(int(symbol));
        const QSizeF size = VoxtideSymbols::size(symbol, font);
        ASSERT_GT(size.width(), 0);
        ASSERT_GT(size.height(), 0);
        // The box is moved off the origin to (10,10), so a path drawn at the origin instead of in
        // the box fails the containment check.
        const QRectF box(QPointF(10, 10), size);
        const QPainterPath path = VoxtideSymbols::path(symbol, box, font);
        ASSERT_FALSE(path.isEmpty());
        // The box is widened by 0.01 on each side to absorb floating-point rounding in the path's
        // bounding rect.
        EXPECT_TRUE(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    }
}

TEST(VoxtideSymbolsTest, SizeFollowsThePointSizeAndFilledSymbolsCutTheirMarkOut)
{
    QFont small = QApplication::font();
    small.setPointSizeF(7);
    QFont large = small;
    large.setPointSizeF(14);
    // Going from 7 to 14 points must exactly double the width, so size scales linearly with point
    // size and has no fixed padding.
    EXPECT_DOUBLE_EQ(VoxtideSymbols::size(Symbol::chevronUp, large).width(),
        2 * VoxtideSymbols::size(Symbol::chevronUp, small).width());

    const QRectF box(QPointF(0, 0), VoxtideSymbols::size(Symbol::xmarkCircleFill, large));
    const QPainterPath filled = VoxtideSymbols::path(Symbol::xmarkCircleFill, box, large);
    EXPECT_FALSE(filled.contains(box.center())) << "the cross is cut out of the disc";
    // A point 0.3 of the box height below the centre lies on the disc but off the cross, so it
    // must be filled.
    EXPECT_TRUE(filled.contains(box.center() + QPointF(0, box.height() * 0.3)));
    // The plain xmark, by contrast, covers the centre where its strokes cross.
    EXPECT_TRUE(VoxtideSymbols::path(Symbol::xmark, box, large).contains(box.center()));
}

} // namespace
