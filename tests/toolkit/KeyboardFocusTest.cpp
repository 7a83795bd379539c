/*
 * Checks, for each focusable toolkit control, that a mouse click leaves keyboard focus where it
 * was and draws no ring. Tabbing into the control must focus it and draw the ring in ink. Each
 * case builds its control and returns two widgets: the one that takes focus and the one that draws
 * the ring. These two differ only for a plain button wrapped in a focus ring. A line edit is
 * placed first so the Tab key has a known starting point.
 */
#include "Voxtide/toolkit/VoxtideFocusRing.h"
#include "Voxtide/toolkit/VoxtideMenuButton.h"
#include "Voxtide/toolkit/VoxtidePrimaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideSecondaryButtonStyle.h"
#include "Voxtide/toolkit/VoxtideSegmentedControl.h"
#include "tests/toolkit/ToolkitFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace toolkittest;

namespace {

struct FocusCase {
    const char* name;
    // Makes the control; answers the widget that takes the focus and the one that draws the ring.
    std::function<std::pair<QWidget*, QWidget*>()> make;
};

// Builds a Continue button and applies the given style function, so the primary and secondary
// cases can share it.
QPushButton* styled(void (*apply)(QPushButton*))
{
    auto* button = new QPushButton("Continue");
    apply(button);
    return button;
}

const FocusCase focusCases[] = {
    {"segmentedControl", [] {
         auto* control = new VoxtideSegmentedControl({{"hold", "Hold"}, {"toggle", "Toggle"}}, "hold");
         return std::pair<QWidget*, QWidget*>(control, control);
     }},
    {"menuButton", [] {
         auto* button = new VoxtideMenuButton({{"tiny", "Tiny", std::nullopt}}, "tiny", false);
         return std::pair<QWidget*, QWidget*>(button, button);
     }},
    {"primaryButton", [] {
         QWidget* button = styled(&VoxtidePrimaryButtonStyle::apply);
         return std::pair(button, button);
     }},
    {"secondaryButton", [] {
         QWidget* button = styled(&VoxtideSecondaryButtonStyle::apply);
         return std::pair(button, button);
     }},
    {"plainButtonInARing", [] {
         auto* button = new QPushButton("Open Settings");
         auto* ring = new VoxtideFocusRing(button, 8);
         return std::pair<QWidget*, QWidget*>(button, ring);
     }},
};

struct KeyboardFocus : ToolkitTest, testing::WithParamInterface<FocusCase> {};

// The middle of the ring's top edge.
QColor ringColour(QWidget& drawn)
{
    // Samples y=1, in the two-point band above the content, halfway across.
    return ToolkitTest::colorAt(ToolkitTest::render(drawn), QPointF(drawn.width() / 2.0, 1));
}

TEST_P(KeyboardFocus, AClickShowsNoRingTheTabKeyDoes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    const auto [focusable, drawn] = GetParam().make();
    layout->addWidget(drawn);
    settle(window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();

    // If the click opened a menu, it is closed so focus can be checked in the window.
    QTest::mouseClick(focusable, Qt::LeftButton, {}, focusable->rect().center());
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(focusable->hasFocus());
    EXPECT_EQ(ringColour(*drawn), VoxtideTheme::canvas.resolved());

    // The window is activated again before the Tab step, so the key reaches the field.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(focusable->hasFocus());
    EXPECT_EQ(ringColour(*drawn), VoxtideTheme::ink.resolved());
}

// Names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Controls, KeyboardFocus, testing::ValuesIn(focusCases),
    [](const testing::TestParamInfo<FocusCase>& test) { return std::string(test.param.name); });

} // namespace
