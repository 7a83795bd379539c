/*
 * Checks the theme against the fake desktop the fixture installs: colour tokens, fixed heads-up
 * colours, fonts and repainting when the appearance changes. It also checks the Linux desktop
 * appearance once. Tokens are read through resolved(), which the table expects to give the dark or
 * light column for the appearance that setDark chose just before. The font table fixes pixel size,
 * weight and family. Proportional fonts are compared with the application font and fixed-pitch
 * ones with the system fixed font.
 */
#include "Voxtide/platform/linux/LinuxDesktopAppearance.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStyleHints>

using namespace toolkittest;

namespace {

struct ColorCase {
    const char* name;
    const VoxtideColor& token;
    QRgb dark;
    QRgb light;
};

const ColorCase colorCases[] = {
    {"ink", VoxtideTheme::ink, 0xF1EDE4, 0x1B1A17},
    {"inkSecondary", VoxtideTheme::inkSecondary, 0xAAA496, 0x5F5A4F},
    {"inkTertiary", VoxtideTheme::inkTertiary, 0x8A8475, 0x857E70},
    {"canvas", VoxtideTheme::canvas, 0x161513, 0xF6F3EC},
    {"surface", VoxtideTheme::surface, 0x211F1C, 0xFFFFFF},
    {"hairline", VoxtideTheme::hairline, 0x302D28, 0xE3DDD0},
    {"border", VoxtideTheme::border, 0x3B3832, 0xD6CFC1},
    {"accent", VoxtideTheme::accent, 0xFF5F68, 0xC4202E},
    {"onAccent", VoxtideTheme::onAccent, 0x1F0A0C, 0xFFFFFF},
};

using ThemeTest = ToolkitTest;

TEST_F(ThemeTest, ColoursResolveToTheColumnOfTheDesktopsAppearance)
{
    for (const ColorCase& c : colorCases) {
        SCOPED_TRACE(c.name);
        // The appearance is switched inside the loop, so every token is resolved under both
        // appearances in turn.
        setDark(true);
        EXPECT_EQ(c.token.resolved(), QColor::fromRgb(c.dark));
        setDark(false);
        EXPECT_EQ(c.token.resolved(), QColor::fromRgb(c.light));
        // The table values carry no alpha, and QColor::fromRgb(QRgb) makes colours opaque, so
        // opacity is checked separately.
        EXPECT_EQ(c.token.resolved().alpha(), 255);
    }
}

TEST_F(ThemeTest, HeadsUpColoursAreFixed)
{
    EXPECT_EQ(VoxtideTheme::hudFill, QColor(28, 28, 32));
    EXPECT_EQ(VoxtideTheme::hudStroke, QColor(56, 56, 62));
    EXPECT_EQ(VoxtideTheme::hudText, QColor(255, 255, 255));
    EXPECT_EQ(VoxtideTheme::hudRecord, QColor(255, 77, 87));
}

TEST_F(ThemeTest, FontsHaveTheirSizesWeightsAndDesigns)
{
    struct FontCase {
        const char* name;
        const QFont& font;
        int points; // logical pixels, as the design's geometry
        int weight;
        bool isFixed;
    };
    const FontCase cases[] = {
        {"titleFont", VoxtideTheme::titleFont(), 20, QFont::DemiBold, false},
        {"bodyFont", VoxtideTheme::bodyFont(), 13, QFont::Normal, false},
        {"labelFont", VoxtideTheme::labelFont(), 13, QFont::Medium, false},
        {"captionFont", VoxtideTheme::captionFont(), 11, QFont::Medium, false},
        {"detailFont", VoxtideTheme::detailFont(), 11, QFont::Normal, false},
        {"hudFont", VoxtideTheme::hudFont(), 14, QFont::DemiBold, false},
        {"editorFont", VoxtideTheme::editorFont(), 15, QFont::Normal, true},
        {"monoFont", VoxtideTheme::monoFont(), 12, QFont::Medium, true},
    };
    const QString systemFamily = QGuiApplication::font().family();
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        // pixelSize is compared rather than pointSize, because QFont reports -1 for pixelSize when
        // a font's size is set in points.
        EXPECT_EQ(c.font.pixelSize(), c.points);
        EXPECT_EQ(c.font.weight(), c.weight);
        EXPECT_EQ(c.font.family(), c.isFixed ? fixedFamily : systemFamily);
        // QFontInfo reports the face actually matched, so a fixed family that resolves to a
        // proportional face fails here.
        EXPECT_EQ(QFontInfo(c.font).fixedPitch(), c.isFixed);
    }
    // Equal addresses show bodyFont returns a reference to a single object instead of building a
    // font on each call.
    EXPECT_EQ(&VoxtideTheme::bodyFont(), &VoxtideTheme::bodyFont()) << "made once and shared";
}

TEST_F(ThemeTest, FollowingWidgetsRepaintWhenTheAppearanceChanges)
{
    // Counts paint events so the repaint caused by the appearance change can be measured.
    struct Counting : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } widget;
    VoxtideTheme::followAppearance(&widget);
    // Following the same widget twice must still give only one repaint per change.
    VoxtideTheme::followAppearance(&widget);
    settle(widget);
    // Resizing and processing events here clears any pending paints before the count is taken.
    widget.resize(20, 20);
    QCoreApplication::processEvents();
    const int before = widget.paints;
    setDark(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.paints, before + 1) << "one repaint, however often it was asked to follow";
}

TEST(LinuxDesktopAppearanceTest, ADesktopThatGivesNoSchemeCountsAsLight)
{
    // The check only means something where Qt reports no colour scheme; on any other desktop the
    // test is skipped, not failed.
    if (QGuiApplication::styleHints()->colorScheme() != Qt::ColorScheme::Unknown)
        GTEST_SKIP() << "this desktop reports a colour scheme";
    EXPECT_FALSE(platform::LinuxDesktopAppearance().isDark());
}

} // namespace
