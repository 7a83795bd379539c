/*
 * Checks the status-bar images. The recording image must be an 18-point white rounded square with
 * four vertical bars cut through to transparency, produced at any scale. The idle image must be a
 * mask loaded from a resource. Alpha is sampled at point coordinates, so one set of checks covers
 * every scale.
 */
#include "Voxtide/toolkit/VoxtideMenuBarIcon.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QPainter>

using namespace toolkittest;

namespace {

int alphaAt(const QImage& image, qreal x, qreal y)
{
    return ToolkitTest::colorAt(image, QPointF(x, y)).alpha();
}

class RecordingImageTest : public testing::TestWithParam<qreal> {};

// A scale of 1.5 gives ceil(27) = 27 pixels square, while the device-independent size stays 18
// points.
TEST_P(RecordingImageTest, EighteenPointsWithTheBarCentresTransparentAtAnyScale)
{
    const qreal scale = GetParam();
    const QImage image = VoxtideMenuBarIcon::recordingImage(scale);
    ASSERT_EQ(image.size(), QSize(int(std::ceil(18 * scale)), int(std::ceil(18 * scale))));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(18, 18));
    // At low scales a pixel may reach a little past a 1.5-point bar: allow its slight coverage.
    constexpr int nearlyClear = 15;
    // The four bar centres, each sampled at y 9, the middle of the image.
    for (const qreal x : {5.4, 7.8, 10.2, 12.6})
        EXPECT_LE(alphaAt(image, x, 9), nearlyClear) << x;
    EXPECT_EQ(ToolkitTest::colorAt(image, QPointF(9, 3)), QColor(Qt::white));
    EXPECT_EQ(alphaAt(image, 0.5, 9), 0);
    EXPECT_EQ(alphaAt(image, 17.5, 9), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, RecordingImageTest, testing::Values(1.0, 1.5, 2.0, 3.0));

TEST(VoxtideMenuBarIconTest, AWhiteRoundedSquareWithFourBarsCutOut)
{
    // Drawn large so that single pixels show the geometry.
    const QImage image = VoxtideMenuBarIcon::recordingImage(10);
    // At scale 10 each point is 10 pixels. For every bar, samples from 0.6 above its top to 0.6
    // below its bottom must be cut, because of the round ends, and one point past each end must be
    // solid.
    for (const VoxtideMenuBarIcon::Bar& bar : VoxtideMenuBarIcon::bars) {
        SCOPED_TRACE(bar.x);
        for (const qreal y : {bar.y0 - 0.6, bar.y0, 9.0, bar.y1, bar.y1 + 0.6})
            EXPECT_EQ(alphaAt(image, bar.x, y), 0) << y << ": cut, round ends reaching 0.75 past the ends";
        EXPECT_EQ(alphaAt(image, bar.x, bar.y0 - 1), 255);
        EXPECT_EQ(alphaAt(image, bar.x, bar.y1 + 1), 255);
        // With a half width of 0.75, a sample 0.65 from the centre is cut and one 0.9 away is not.
        EXPECT_EQ(alphaAt(image, bar.x - 0.65, 9), 0) << "1.5 points wide";
        EXPECT_EQ(alphaAt(image, bar.x - 0.9, 9), 255);
        EXPECT_EQ(alphaAt(image, bar.x + 0.9, 9), 255);
    }
    // At y 5.5 the second bar still cuts while the third is solid.
    EXPECT_EQ(alphaAt(image, 7.8, 5.5), 0) << "the second bar is the longest";
    EXPECT_EQ(alphaAt(image, 10.2, 5.5), 255);
    EXPECT_EQ(ToolkitTest::colorAt(image, QPointF(9, 15)), QColor(Qt::white));
    // The square's edge lies between 0.9 and 1.1 from each side. The diagonal points check the
    // rounded corners.
    for (const QPointF outside : {QPointF(0.9, 9), QPointF(17.1, 9), QPointF(9, 0.9), QPointF(9, 17.1), QPointF(1.6, 1.6),
             QPointF(16.4, 16.4)})
        EXPECT_EQ(alphaAt(image, outside.x(), outside.y()), 0) << outside.x() << "," << outside.y();
    EXPECT_EQ(alphaAt(image, 1.1, 9), 255);
    EXPECT_EQ(alphaAt(image, 2.5, 2.5), 255) << "corners of radius 4.75";
}

TEST(VoxtideMenuBarIconTest, DrawingNeedsAnActivePainter)
{
    // Both a null painter and a painter that was never begun report failure.
    EXPECT_FALSE(VoxtideMenuBarIcon::drawRecordingIcon(nullptr));
    QPainter idle;
    EXPECT_FALSE(VoxtideMenuBarIcon::drawRecordingIcon(&idle));
}

TEST(VoxtideMenuBarIconTest, TheRecordingIconIsInItsOwnColoursAtEveryScale)
{
    const QIcon icon = VoxtideMenuBarIcon::recordingIcon();
    EXPECT_FALSE(icon.isMask());
    for (const qreal scale : {1.0, 2.0}) {
        // A device pixel ratio of 2 gives a 36-pixel pixmap for the same 18-point size.
        const QImage image = icon.pixmap(QSize(18, 18), scale).toImage();
        ASSERT_EQ(image.size(), QSize(int(18 * scale), int(18 * scale)));
        EXPECT_EQ(image.pixelColor(int(9 * scale), int(4 * scale)), QColor(Qt::white));
        // 7.8 is the second bar's centre, so the pixel there is almost clear.
        EXPECT_LE(image.pixelColor(int(7.8 * scale), int(9 * scale)).alpha(), 15);
    }
}

TEST(VoxtideMenuBarIconTest, TheIdleImageIsAMaskAndAMissingOneIsEmpty)
{
    const QIcon idle = VoxtideMenuBarIcon::idleIcon();
    EXPECT_TRUE(idle.isMask());
    ASSERT_FALSE(idle.isNull());
    const QImage image = idle.pixmap(QSize(18, 18), 2).toImage();
    ASSERT_EQ(image.size(), QSize(36, 36));
    int opaque = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            opaque += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    EXPECT_GT(opaque, 100) << "an outline is drawn";
    EXPECT_EQ(image.pixelColor(1, 18).alpha(), 0) << "and the image has transparent margins";

    // A path with no image gives a null icon that is still flagged as a mask.
    const QIcon missing = VoxtideMenuBarIcon::maskIcon(":/no-such-image.svg");
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(missing.isMask());
}

} // namespace
